// kelvctl list: every HID interface, and the mouse each belongs to (its number for --device).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>

#include "cli/cli.h"
#include "cli/connection.h"
#include "cli/json_writer.h"
#include "device/device_choice.h"
#include "device/device_link.h"
#include "io/output.h"

namespace kelv::cli {
namespace {

// Left-justifies the text to width and always adds one separating space; longer text is not cut.
// For example, Pad("PATH", 6) gives "PATH" followed by three spaces.
std::string Pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + " ";
}

constexpr std::string_view kListBlocks[] = {"interfaces"};

int RunList(Session& session, bool json, std::ostream& out, std::ostream& err) {
    // The IDs taken from the session's image decide which interfaces FindMice groups into mice.
    const device::DeviceIds ids = device::DeviceIdsFromImage(session.Image());
    const auto rows = session.AllInterfaces().Describe();
    // A mouse's number, for --device N: its interfaces share one.
    const std::vector<device::MouseDevice> mice = device::FindMice(rows, ids);
    const auto number = [&](const device::HidInterfaceInfo& row) -> std::string {
        // A row's mouse number is the 1-based position of the first mouse whose paths contain the
        // row's path, or "no" when none does.
        for (std::size_t i = 0; i < mice.size(); ++i) {
            const auto& paths = mice[i].paths;
            if (std::find(paths.begin(), paths.end(), row.path) != paths.end())
                return std::to_string(i + 1);
        }
        return "no";
    };
    if (json) {
        Json doc;
        doc["format"] = 1;
        doc["interfaces"] = Json::array();
        for (const auto& row : rows) {
            Json item;
            item["path"] = row.path;
            item["vendorId"] = row.attributes.vendorId;
            item["productId"] = row.attributes.productId;
            item["release"] = row.attributes.release;
            item["featureReportLength"] = row.featureReportLength;
            item["openable"] = row.openable;
            // Null for openable rows and for an error code of 0; only the remaining rows carry a
            // text.
            item["openError"] = row.openable || row.openError == 0
                                    ? Json(nullptr)
                                    : Json(OpenErrorText(row.openError));
            const std::string n = number(row);
            // The "no" marker becomes null, and any other number string is turned back into an
            // int.
            item["mouse"] = n == "no" ? Json(nullptr) : Json(std::stoi(n));
            item["name"] = row.name;
            doc["interfaces"].push_back(std::move(item));
        }
        WriteJson(out, doc, kListBlocks);
    }
    // The width is at least 4 so the PATH header fits even when every path is shorter.
    std::size_t pathWidth = 4;
    for (const auto& row : rows) pathWidth = std::max(pathWidth, row.path.size());
    if (!json) out << Pad("PATH", pathWidth) << "VID:PID   RELEASE FEATURE OPEN MOUSE NAME\n";
    for (const auto& row : rows) {
        // In JSON mode the document above is the whole output, so the table is skipped.
        if (json) break;
        out << Pad(io::Printable(row.path), pathWidth)
            << Pad(Hex4(row.attributes.vendorId) + ":" + Hex4(row.attributes.productId), 9)
            << Pad(Hex4(row.attributes.release), 7)
            << Pad(std::to_string(row.featureReportLength), 7)
            << Pad(row.openable ? "yes" : "no", 4) << Pad(number(row), 5) << io::Printable(row.name)
            << "\n";
    }
    if (rows.empty() && !json) out << "(no HID interfaces)\n";
    // After the table, each unopenable row with a nonzero error code gets a line giving the
    // reason.
    for (const auto& row : rows) {
        if (json || row.openable || row.openError == 0) continue;
        out << io::Printable(row.path) << ": cannot be opened: " << OpenErrorText(row.openError)
            << "\n";
    }
    // Shown as far as it could be read; what could not is the command's failure.
    for (const auto& row : rows)
        if (!row.problem.empty()) return Fail(err, row.problem);
    return 0;
}

Action DefineList(CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    app.add_flag("--json", *json,
                 "print JSON as /usr/share/doc/kelv731x/kelvctl-json.md describes it");
    return [json](Session& session, std::ostream& out, std::ostream& err) {
        return RunList(session, *json, out, err);
    };
}

const CommandRegistrar kList({"list", "list every HID interface and number the mice", DefineList});

}  // namespace
}  // namespace kelv::cli
