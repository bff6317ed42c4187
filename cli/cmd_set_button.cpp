// kelvctl set button [--profile 1|2] BUTTON FUNCTION: one button's function, changed by the
// window's own button editor with the window's rules; and kelvctl functions: what it takes.
#include <algorithm>
#include <memory>
#include <ostream>

#include "cli/cmd_support.h"
#include "config/page_context.h"
#include "io/output.h"
#include "keys/function_text.h"

namespace kelv::cli {
namespace {

// Filled by the CLI11 options of DefineSetButton and read by the action after parsing; profile
// stays 1 unless --profile is given, and button is range-checked to 1..12 by its option.
struct SetButtonArgs {
    int profile = 1;
    int button = 0;
    std::string function;
};

std::string Quoted(std::string_view text) {
    return "\"" + io::Printable(text) + "\"";
}

// Checks the profile and parses the function before connecting, so bad input never reaches the
// mouse; then reads, edits with the window's ButtonEditor, writes and reports. Returns 0 on
// success and the Usage or Fail code otherwise.
int RunSetButton(Session& session, const SetButtonArgs& a, std::ostream& out, std::ostream& err) {
    const res::StringTable& texts = EnglishTexts();
    // Profile 3 is tested before the general range check so it gets its own reason instead of the
    // plain one.
    if (a.profile == 3) return Usage(err, "profile 3 is the fixed profile and cannot be edited");
    if (a.profile != 1 && a.profile != 2) return Usage(err, "--profile is 1 or 2");
    std::string error;
    // When ParseFunction returns nothing it has left the reason in error, which becomes the usage
    // message.
    const auto choice = keys::ParseFunction(a.function, texts, error);
    if (!choice) return Usage(err, error);
    auto mouse = Connect(session, false, err);
    if (!mouse) return 1;
    // Only what the edit needs is read: the sections, and the macros when one is named.
    mouse->service.ReadSections(mouse->image);
    if (choice->kind == keys::FunctionChoice::Kind::Macro)
        mouse->service.ReadMacros(mouse->Layout(), mouse->store);
    if (!ReadSucceeded(session, err)) return 1;
    mouse->image.LoadPagesFromDevice();
    // A copy of every profile's codes before the edit, compared afterwards to find other profiles
    // whose code for the same button changed with it.
    const config::ProfileCodeTexts before = mouse->image.ProfileCodes();

    config::LinkPieceWriter pieces(mouse->Link());
    config::RecordingPrompt prompt;
    config::BasicPageContext context(mouse->image, mouse->store, texts, pieces, prompt);
    context.layout = mouse->Layout();
    keys::HeldFireAimSettings fireAim;
    // The fire and AIM settings of the profile being edited, taken from the image and handed to
    // the editor with the page context.
    keys::LoadFireAim(mouse->image, a.profile, fireAim);
    keys::ButtonEditor editor(context, fireAim);
    // As the window's page switches: profile 2 is reached through a switch key in profile 1,
    // and only the Main page offers the switch function.
    if (a.profile == 2) {
        editor.ShowProfile(1);
        const auto& names = editor.Captions();
        // Profile 1's captions are searched for the text Str242 names; without it profile 2 is
        // refused before any edit.
        if (std::find(names.begin(), names.end(), texts.Text("Str242")) == names.end()) {
            return Fail(err, "profile 2 takes effect only through a button with " +
                                 Quoted(texts.Text("Str242")) +
                                 " in profile 1; give one button that function first");
        }
    }
    // Shown after the profile 1 check, so the editor ends on the profile being edited.
    editor.ShowProfile(a.profile);
    // The profile key function may be given only in profile 1.
    editor.SetProfileKeyAllowed(a.profile == 1);
    const std::string where =
        "profile " + std::to_string(a.profile) + " button " + std::to_string(a.button);
    // Select refuses a button whose function the profile keeps; its caption is reported and the
    // command fails before any edit.
    if (!editor.Select(a.button)) {
        return Fail(err, where + " holds " + Quoted(editor.Caption(a.button)) +
                             ", which this profile keeps");
    }
    const keys::EditResult result = keys::ApplyFunction(editor, *choice, mouse->store, error);
    // Anything but Stored fails; ApplyFunction's own error text wins over the generic ExplainEdit
    // wording.
    if (result != keys::EditResult::Stored)
        return Fail(err, where + ": " + (error.empty() ? std::string(ExplainEdit(result)) : error));
    if (!WriteSucceeded(session, err)) return 1;

    const config::ProfileCodeTexts& after = mouse->image.ProfileCodes();
    // Zero-based indexes: profile 2, button 5 gives p = 1, k = 4.
    const auto p = static_cast<std::size_t>(a.profile - 1),
               k = static_cast<std::size_t>(a.button - 1);
    out << where << ": " << Quoted(editor.Caption(a.button)) << " (" << after[p][k] << ")";
    std::string also;
    // Each other profile's code at the same button index is compared with the copy from before the
    // edit; if profiles 1 and 3 changed while editing 2, also reads "1 and 3".
    for (std::size_t other = 0; other < after.size(); ++other) {
        if (other != p && after[other][k] != before[other][k])
            also += (also.empty() ? "" : " and ") + std::to_string(other + 1);
    }
    // "3" prints "also in profile 3", while "1 and 3" prints "also in profiles 1 and 3".
    if (!also.empty()) out << ", also in profile" << (also.size() > 1 ? "s " : " ") << also;
    out << "\n";
    return 0;
}

Action DefineSetButton(CLI::App& app) {
    auto args = std::make_shared<SetButtonArgs>();
    // No check on --profile: RunSetButton validates it, so that profile 3 gets its own message.
    app.add_option("--profile", args->profile,
                   "profile to edit: 1 (Main, the default) or 2 (Switch)")
        ->type_name("1|2");
    app.add_option("BUTTON", args->button, "button number, 1..12")
        ->required()
        ->check(CLI::Range(1, 12))
        ->type_name(NumberWords(1, 12));
    // The names joined by "|" become the FUNCTION value name in the help.
    std::string names;
    for (const std::string& name : keys::FunctionNames(EnglishTexts()))
        names += (names.empty() ? "" : "|") + name;
    app.add_option("FUNCTION", args->function,
                   "a function's name (see kelvctl functions), a combination as Ctrl+Shift+A, "
                   "macro:NAME or code:XXXXXXXX")
        ->required()
        ->type_name(names);
    return [args](Session& session, std::ostream& out, std::ostream& err) {
        return RunSetButton(session, *args, out, err);
    };
}

constexpr std::string_view kFunctionBlocks[] = {"functions", "combinationKeys"};

void PrintFunctionsJson(std::ostream& out) {
    Json doc;
    doc["format"] = 1;
    doc["functions"] = keys::FunctionNames(EnglishTexts());
    doc["modifiers"] = {"Ctrl", "Shift", "Alt", "Win"};
    doc["combinationKeys"] = keys::CombinationKeyNames();
    WriteJson(out, doc, kFunctionBlocks);
}

Action DefineFunctions(CLI::App& app) {
    auto json = std::make_shared<bool>(false);
    app.add_flag("--json", *json,
                 "print JSON as /usr/share/doc/kelv731x/kelvctl-json.md describes it");
    // Listing needs no mouse, so the session and error stream go unused.
    return [json](Session&, std::ostream& out, std::ostream&) {
        if (*json) {
            PrintFunctionsJson(out);
            return 0;
        }
        out << "Functions by name (names ignore case):\n";
        for (const std::string& name : keys::FunctionNames(EnglishTexts()))
            out << "  " << name << "\n";
        out << "Key combinations: Ctrl, Shift, Alt and Win with up to two of these keys, joined by "
               "\"+\", as Ctrl+Shift+A:\n";
        for (const std::string& name : keys::CombinationKeyNames()) out << "  " << name << "\n";
        out << "A macro stored in the mouse: macro:NAME (kelvctl dump lists them)\n"
               "An exact key function code: code:XXXXXXXX (eight hexadecimal digits, byte 0 "
               "first)\n";
        return 0;
    };
}

const CommandRegistrar kSetButton({"set button", "change the function of a mouse button",
                                   DefineSetButton});
const CommandRegistrar kFunctions({"functions", "list the functions set button takes",
                                   DefineFunctions});

}  // namespace
}  // namespace kelv::cli
