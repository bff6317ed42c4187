// kelvctl list: every HID interface, and the mouse each belongs to (its number for --device).
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "cli/cli.h"
#include "device/device_choice.h"
#include "device/device_link.h"
#include "io/output.h"

namespace kelv::cli {
namespace {

std::string Pad(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text + " ";
}

int RunList(Session& session, std::ostream& out, std::ostream& err) {
    const device::DeviceIds ids = device::DeviceIdsFromImage(session.Image());
    const auto rows = session.AllInterfaces().Describe();
    // A mouse's number, for --device N: its interfaces share one.
    const std::vector<device::MouseDevice> mice = device::FindMice(rows, ids);
    const auto number = [&](const device::HidInterfaceInfo& row) -> std::string {
        for (std::size_t i = 0; i < mice.size(); ++i) {
            const auto& paths = mice[i].paths;
            if (std::find(paths.begin(), paths.end(), row.path) != paths.end())
                return std::to_string(i + 1);
        }
        return "no";
    };
    std::size_t pathWidth = 4;
    for (const auto& row : rows) pathWidth = std::max(pathWidth, row.path.size());
    out << Pad("PATH", pathWidth) << "VID:PID   RELEASE FEATURE OPEN MOUSE NAME\n";
    for (const auto& row : rows) {
        out << Pad(io::Printable(row.path), pathWidth)
            << Pad(Hex4(row.attributes.vendorId) + ":" + Hex4(row.attributes.productId), 9)
            << Pad(Hex4(row.attributes.release), 7)
            << Pad(std::to_string(row.featureReportLength), 7)
            << Pad(row.openable ? "yes" : "no", 4) << Pad(number(row), 5) << io::Printable(row.name)
            << "\n";
    }
    if (rows.empty()) out << "(no HID interfaces)\n";
    // Shown as far as it could be read; what could not is the command's failure.
    for (const auto& row : rows)
        if (!row.problem.empty()) return Fail(err, row.problem);
    return 0;
}

const CommandRegistrar kList({"list", "list every HID interface and mark the mouse",
                              [](CLI::App&) -> Action { return RunList; }});

}  // namespace
}  // namespace kelv::cli
