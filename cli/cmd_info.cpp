// kelvctl info: open the mouse and report what it says it is.
#include <cstdio>
#include <memory>
#include <ostream>

#include "cli/cli.h"
#include "cli/connection.h"
#include "cli/json_writer.h"
#include "io/output.h"

namespace kelv::cli {
namespace {

// The document of an opened mouse; of one found but not opened, what its node tells and why it
// did not open.
Json InfoJson(Connection& mouse, bool identified) {
    // Empty strings become JSON null rather than "", which keeps a missing value apart from a
    // text.
    const auto orNull = [](const std::string& text) {
        return text.empty() ? Json(nullptr) : Json(text);
    };
    device::DeviceLink& link = mouse.Link();
    const device::HidInterfaceInfo& unopened = mouse.UnopenedMouse();
    // When the link is connected, the IDs and release come from it; otherwise they come from the
    // attributes of the interface that was found but not opened.
    const bool opened = link.Connected();
    Json doc;
    doc["format"] = 1;
    doc["vendorId"] = opened ? link.VendorId() : unopened.attributes.vendorId;
    doc["productId"] = opened ? link.ProductId() : unopened.attributes.productId;
    doc["release"] = opened ? mouse.Release() : unopened.attributes.release;
    // False whenever the mouse did not open; otherwise true only when the command and data handles
    // differ.
    doc["separateInterfaces"] = opened && link.CommandHandle() != link.DataHandle();
    doc["chipStorage"] = orNull(link.ChipStorage());
    // Converted to unsigned so the value is written as a number.
    doc["chipType"] = unsigned{link.ChipType()};
    doc["macroStorage"] = orNull(link.MacroStorage());
    doc["buildStorage"] = orNull(link.ImageStorage());
    doc["layout"] = orNull(std::string(device::LayoutName(link.CurrentLayout())));
    doc["keyMenuHeight"] = mouse.KeyMenuHeight() ? Json(*mouse.KeyMenuHeight()) : Json(nullptr);
    doc["identified"] = identified;
    doc["openError"] = orNull(OpenErrorText(unopened.openError));
    return doc;
}

int RunInfo(Session& session, bool json, std::ostream& out, std::ostream& err) {
    Connection mouse(session);
    std::string error;
    if (!session.MouseNote().empty())
        err << "kelvctl: note: " << io::Printable(session.MouseNote()) << "\n";
    // Open reports whether the mouse was identified. The link may still be connected when it was
    // not, and error then holds the reason.
    const bool identified = mouse.Open(error);
    device::DeviceLink& link = mouse.Link();
    // JSON is written whenever there is something to describe, an open link or a found interface
    // path. The exit status still fails afterwards if the mouse was not identified.
    if (json && (link.Connected() || !mouse.UnopenedMouse().path.empty())) {
        WriteJson(out, InfoJson(mouse, identified), {});
        return identified ? 0 : Fail(err, error);
    }
    // In text mode, and in JSON mode when nothing was found, an unopened link prints nothing to
    // out and fails with the open error.
    if (!link.Connected()) return Fail(err, error);
    out << "device          " << Hex4(link.VendorId()) << ":" << Hex4(link.ProductId())
        << " release " << Hex4(mouse.Release()) << "\n";
    out << "interfaces      "
        << (link.CommandHandle() == link.DataHandle() ? "one for commands and data"
                                                      : "separate command and data")
        << "\n";
    const auto show = [](const std::string& s) {
        return s.empty() ? std::string("unknown") : io::Printable(s);
    };
    out << "chip storage    " << show(link.ChipStorage()) << "\n";
    out << "chip type       " << unsigned{link.ChipType()} << "\n";
    // Text output shows macro storage only for flash chip storage, while the JSON always carries
    // it.
    if (link.ChipStorage() == device::kStorageFlash) {
        out << "macro storage   " << show(link.MacroStorage()) << "\n";
    }
    out << "build storage   " << show(link.ImageStorage()) << "\n";
    const std::string_view layout = device::LayoutName(link.CurrentLayout());
    out << "layout          " << (layout.empty() ? "unknown" : layout) << "\n";
    out << "key menu height "
        << (mouse.KeyMenuHeight() ? std::to_string(*mouse.KeyMenuHeight())
                                  : std::string("as laid out"))
        << "\n";
    // A connected but unidentified mouse is still described, and the command then fails with the
    // open error.
    return identified ? 0 : Fail(err, error);
}

Action DefineInfo(CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    app.add_flag("--json", *json,
                 "print JSON as /usr/share/doc/kelv731x/kelvctl-json.md describes it");
    return [json](Session& session, std::ostream& out, std::ostream& err) {
        return RunInfo(session, *json, out, err);
    };
}

const CommandRegistrar kInfo({"info", "identify the mouse: storage, chip type, layout",
                              DefineInfo});

}  // namespace
}  // namespace kelv::cli
