// kelvctl dump / show: the whole configuration decoded, read from the mouse or from a profile
// file.
#include <memory>
#include <ostream>

#include "cli/cmd_support.h"
#include "config/profile_file.h"

namespace kelv::cli {
namespace {

// The flag's bool is held by a shared_ptr so the parser can set it during parsing and the returned
// action, which outlives this call, reads the same value later.
Action DefineDump(CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    app.add_flag("--json", *json,
                 "print JSON as /usr/share/doc/kelv731x/kelvctl-json.md describes it");
    return [json](Session& session, std::ostream& out, std::ostream& err) {
        // On a failed connection the action returns 1 and prints nothing to out.
        auto mouse = Connect(session, true, err);
        if (!mouse) return 1;
        // Labelled "mouse", the printout covers the mouse's layout and storage kind, the parameter
        // and profile pages of its image, and its macro store, as text or as JSON according to the
        // flag.
        PrintConfiguration(
            {"mouse", mouse->Layout(), mouse->Storage(), &mouse->image.PageParameter(),
             &mouse->image.PageProfile(), &mouse->store},
            *json, out);
        return 0;
    };
}

struct ShowArgs {
    bool json = false;
    std::string layout;
    std::string file;
};

// Decodes a profile file with no mouse: check --layout, read the file, pick the layout from its
// first byte, load it into a fresh image and macro store, then print it labelled "file".
int RunShow(const ShowArgs& args, std::ostream& out, std::ostream& err) {
    std::optional<device::Layout> packedLayout;
    if (!args.layout.empty()) {
        packedLayout = ParseLayout(args.layout);
        // Only A or B get through: an unparsable value is a usage error, and so is C, which this
        // path uses only for flash files.
        if (!packedLayout || *packedLayout == device::Layout::C)
            return Usage(err, "--layout takes A or B (where an I2C file's macros live)");
    }
    const auto bytes = ReadInput(args.file, config::kFlashProfileFileSize + 1, err);
    if (!bytes) return 1;
    if (bytes->size() < config::kProfileFileFillOffset) {
        return Fail(err, args.file + ": too short for a profile file (" +
                             std::to_string(bytes->size()) + " bytes)");
    }
    // The marker says which kind of storage the file was made for; a file of neither kind
    // shows its sections alone.
    const config::StorageKind storage = config::StorageFromMarker((*bytes)[0]);
    // An I2C file takes --layout and defaults to A, a flash file is always C so --layout is
    // ignored for it, and any other marker leaves None.
    device::Layout layout = device::Layout::None;
    if (storage == config::StorageKind::I2C) layout = packedLayout.value_or(device::Layout::A);
    if (storage == config::StorageKind::Flash) layout = device::Layout::C;
    config::ConfigImage image;
    macros::MacroStore store = config::StoreFor(layout);
    // A failure is reported as the file name followed by the loader's error text.
    const config::ProfileLoadResult taken = config::TakeProfileFile(*bytes, storage, image, store);
    if (!taken.ok) return Fail(err, args.file + ": " + taken.error);
    image.LoadPagesFromDevice();
    PrintConfiguration(
        {"file", layout, storage, &image.PageParameter(), &image.PageProfile(), &store}, args.json,
        out);
    return 0;
}

Action DefineShow(CLI::App& app) {
    auto args = std::make_shared<ShowArgs>();
    app.add_flag("--json", args->json,
                 "print JSON as /usr/share/doc/kelv731x/kelvctl-json.md describes it");
    app.add_option("--layout", args->layout,
                   "where an I2C file's macros live: A (0x0200, the default) or B (0x4000)")
        ->type_name("A|B");
    app.add_option("FILE", args->file, "the profile file")->required();
    return
        [args](Session&, std::ostream& out, std::ostream& err) { return RunShow(*args, out, err); };
}

const CommandRegistrar kDump({"dump", "read the mouse and print its whole configuration",
                              DefineDump});
const CommandRegistrar kShow({"show", "print a profile file's configuration, no mouse needed",
                              DefineShow});

}  // namespace
}  // namespace kelv::cli
