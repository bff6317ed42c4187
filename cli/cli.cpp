/*
 * Runs kelvctl, the mouse's command-line program. Each command registers itself through a static
 * CommandRegistrar; every run turns the sorted registry into a tree of Nodes and then into CLI11
 * subcommands, whose define functions add options and return the action. RunWith removes the
 * virtual-mouse options and the hidden listing switches before CLI11 sees the line, answers "help"
 * before parsing, and lets LeftoverError word whatever CLI11 left over. The chosen action runs on
 * a Session. The Session stacks the port chain (hidraw or virtual mouse, then one chosen mouse,
 * then logging) and counts failed reports so errors can say what went wrong and when.
 */
#include "cli/cli.h"

#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <map>
#include <ostream>
#include <set>

#include "device/device_choice.h"
#include "device/device_link.h"
#include "device/hidraw_port.h"
#include "device/logging_port.h"
#include "io/file_io.h"
#include "io/output.h"
#include "kelv/version.h"
#include "resources/bundle.h"
#include "settings/desktop/pointer_backends.h"

namespace kelv::cli {

namespace {

// A function-local static, so the list exists whenever a registrar in any file is constructed
// during static initialisation, whatever order the files run in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// Positionals are shown by their names alone: "FILE", not "FILE TEXT" (their type names are
// the words completion offers); those a command needs itself are shown required.
class Formatter : public CLI::Formatter {
  public:
    // A positional's usage is its name alone, so the type name CLI11 would add after it is
    // dropped.
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_positional() ? "" : CLI::Formatter::make_option_opts(option);
    }
    // For an option marked by ShowRequired, the brackets CLI11 puts around an optional positional
    // are removed: "[FILE]" is shown as "FILE".
    std::string make_option_usage(const CLI::Option* option) const override {
        std::string usage = CLI::Formatter::make_option_usage(option);
        if (Needed(*option) && usage.starts_with("[") && usage.ends_with("]"))
            usage = usage.substr(1, usage.size() - 2);
        return usage;
    }
    bool Needed(const CLI::Option& option) const { return needed_.count(&option) != 0; }
    void Need(const CLI::Option& option) { needed_.insert(&option); }

  private:
    // Options are kept by address, so they stay marked only while their CLI::App lives; that App
    // is built afresh on every run.
    std::set<const CLI::Option*> needed_;
};

// One command of the tree built for a run.
struct Node {
    // The words of the command separated by single spaces, e.g. "set rate".
    std::string path;  // "" for kelvctl itself
    std::string summary;
    // Adds the command's options to its App and returns what runs it; null for a group that only
    // holds subcommands.
    Action (*define)(CLI::App&) = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    // Set by AddSubcommands; stays null for a node left out because nothing below it has a define.
    CLI::App* app = nullptr;
    Action action;

    // True when this node or any node below it has a define. A group with no runnable command
    // under it gets no subcommand.
    bool Used() const {
        return define || std::any_of(children.begin(), children.end(),
                                     [](const auto& child) { return child->Used(); });
    }
};

// "set rate" gives "set"; a one-word path gives "", the root's path, which ends the recursion in
// Ensure.
std::string ParentPath(const std::string& path) {
    const std::size_t space = path.rfind(' ');
    return space == std::string::npos ? "" : path.substr(0, space);
}

std::string LastWord(const std::string& path) {
    const std::size_t space = path.rfind(' ');
    return space == std::string::npos ? path : path.substr(space + 1);
}

// Makes the missing ancestors first, so "set dpi" also creates "set" under the root. The map must
// already hold "" for the root, or the recursion never stops.
Node* Ensure(std::map<std::string, Node*>& nodes, const std::string& path) {
    if (const auto found = nodes.find(path); found != nodes.end()) return found->second;
    Node* parent = Ensure(nodes, ParentPath(path));
    parent->children.push_back(std::make_unique<Node>());
    Node* node = parent->children.back().get();
    node->path = path;
    nodes[path] = node;
    return node;
}

// Commands() comes sorted by path, so children are added in path order. When a path appears twice,
// a later non-empty summary or define replaces the earlier one.
std::unique_ptr<Node> CommandTree() {
    auto root = std::make_unique<Node>();
    std::map<std::string, Node*> nodes{{"", root.get()}};
    for (const Command& command : Commands()) {
        Node* node = Ensure(nodes, std::string(command.path));
        if (!command.summary.empty()) node->summary = command.summary;
        if (command.define) node->define = command.define;
    }
    return root;
}

void AddSubcommands(Node& parent) {
    for (const auto& child : parent.children) {
        if (!child->Used()) continue;
        // The subcommand is named by the path's last word. Its define runs only after the App
        // exists, and before the recursion, so its options belong to that subcommand and not to
        // its children.
        child->app = parent.app->add_subcommand(LastWord(child->path), child->summary);
        // Both spellings of colour name the same command.
        if (std::string name = LastWord(child->path); name.find("colour") != std::string::npos)
            child->app->alias(name.replace(name.find("colour"), 6, "color"));
        child->app->footer(
            "Global options (see kelvctl --help) may be given anywhere on the line.");
        if (child->define) child->action = child->define(*child->app);
        AddSubcommands(*child);
    }
}

// The commands given on the line, outermost first.
std::vector<Node*> SelectedChain(Node& root) {
    // Follows the first subcommand CLI11 picked at each level, stopping at the first level where
    // none was picked or where the picked App is not one of the node's children.
    std::vector<Node*> chain;
    Node* node = &root;
    while (true) {
        const std::vector<CLI::App*> picked = node->app->get_subcommands();
        if (picked.empty()) break;
        const auto child = std::find_if(node->children.begin(), node->children.end(),
                                        [&](const auto& c) { return c->app == picked.front(); });
        if (child == node->children.end()) break;
        node = child->get();
        chain.push_back(node);
    }
    return chain;
}

// "" gives " (see kelvctl --help)"; "set rate" gives " (see kelvctl set rate --help)".
std::string HelpHint(const std::string& path) {
    return " (see kelvctl " + (path.empty() ? "" : path + " ") + "--help)";
}

// Joins the words with single spaces and wraps the whole in single quotes: {"a", "b"} gives "'a
// b'".
std::string Quoted(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return "'" + text + "'";
}

// "--name=VALUE", "-h,--help"; positionals as "FILE", "[SLOT]", "FILE...".
std::string OptionSpec(const CLI::Option& option, const Formatter& formatter) {
    if (option.get_positional()) {
        std::string name = option.get_name(true);
        // An argument that takes more than one word is marked with "...", e.g. "FILE...".
        if (option.get_items_expected_max() > 1) name += "...";
        return option.get_required() || formatter.Needed(option) ? name : "[" + name + "]";
    }
    std::string names;
    // Short names come first with "-", then long names with "--", all joined by commas:
    // "-h,--help".
    for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : ",-") + s;
    for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : ",--") + l;
    // A flag takes no value, so only its names are shown.
    if (option.get_items_expected_max() == 0) return names;
    // CLI11's own type names for options that set none.
    std::string type = option.get_type_name();
    // CLI11 fills in these defaults when an option sets no type name. They are shown as N or
    // VALUE, so "--rate" with an INT reads "--rate=N".
    if (type == "INT" || type == "UINT" || type == "FLOAT" || type == "NUMBER") type = "N";
    if (type.empty() || type == "TEXT") type = "VALUE";
    return names + "=" + type;
}

// Writes one tab-separated line per command, as kelvctl followed by the path, then the options,
// the positionals and the description. Children without an App are skipped.
void ListCommands(const Node& node, const Formatter& formatter, std::ostream& out) {
    std::string options, arguments;
    for (const CLI::Option* option : node.app->get_options()) {
        std::string& field = option->get_positional() ? arguments : options;
        field += (field.empty() ? "" : " ") + OptionSpec(*option, formatter);
    }
    if (node.path.empty()) {
        // The virtual-mouse switches are taken out before CLI11 sees the line, so they are not
        // options of the App. They are added to kelvctl's own line by hand, with "[=VALUE]" when
        // their value may be left out.
        for (const device::VirtualMouseSwitch& s : device::VirtualMouseSwitches()) {
            const std::string value(s.value);
            options += " " + std::string(s.name);
            if (!value.empty()) options += s.valueOptional ? "[=" + value + "]" : "=" + value;
        }
    }
    out << "kelvctl" << (node.path.empty() ? "" : " " + node.path) << "\t" << options << "\t"
        << arguments << "\t" << node.app->get_description() << "\n";
    for (const auto& child : node.children) {
        if (child->app) ListCommands(*child, formatter, out);
    }
}

// One line per argument that takes given words: its command, its name and the words, separated
// by tabs (a function's name holds spaces).
void ListValues(const Node& node, std::ostream& out) {
    for (const CLI::Option* option : node.app->get_options()) {
        // A check's own description follows the words after ':'.
        std::string words = option->get_type_name();
        // A type name such as "on|off:the state" keeps only "on|off". Only positionals whose words
        // hold a '|' are listed.
        words = words.substr(0, words.find(':'));
        if (!option->get_positional() || words.find('|') == std::string::npos) continue;
        std::string line = "kelvctl " + node.path + "\t" + option->get_name(true);
        // Splits on '|' up to and including the last piece. For "on|off": at 0 the bar is at 2,
        // giving "on"; at 3 no bar is found, so bar is 6, giving "off"; at is then 7 and the loop
        // ends.
        for (std::size_t at = 0; at <= words.size();) {
            const std::size_t bar = std::min(words.find('|', at), words.size());
            line += "\t" + words.substr(at, bar - at);
            at = bar + 1;
        }
        out << line << "\n";
    }
    for (const auto& child : node.children) {
        if (child->app) ListValues(*child, out);
    }
}

// Lowercases a leading capital unless the second letter is also a capital, so a sentence start
// goes down ("The value" becomes "the value") while an acronym stays ("ID 3" is kept).
std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// Edits (insert, delete, replace, swap two neighbours) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // A table of distances between every prefix of `a` and every prefix of `b`. Row 0 and column 0
    // count pure inserts or deletes.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours cost one edit, not two: "rtae" is 1 from "rate".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// " (did you mean 'set rate'?)" for the command of `parent` nearest to `word`, when one is near
// enough to be a slip of the fingers; "" otherwise.
std::string DidYouMean(const Node& parent, const std::string& word) {
    // The limit also bounds the (size+1) by (size+1) table EditDistance builds.
    if (word.size() > 64) return "";  // nothing that long is a slip
    std::string best;
    std::size_t bestDistance = 0;
    for (const auto& child : parent.children) {
        if (!child->app) continue;
        const std::string name = LastWord(child->path);
        const std::size_t distance = EditDistance(word, name);
        // A prefix of a command is a command cut short.
        const bool near = distance <= std::max<std::size_t>(1, name.size() / 3) ||
                          (word.size() >= 2 && name.starts_with(word));
        if (near && (best.empty() || distance < bestDistance)) {
            best = child->path;
            bestDistance = distance;
        }
    }
    return best.empty() ? "" : " (did you mean " + Quoted({best}) + "?)";
}

std::string UnknownCommand(const Node& parent, const std::string& word) {
    const std::string path = parent.path.empty() ? word : parent.path + " " + word;
    const std::string guess = DidYouMean(parent, word);
    // When a guess is found it replaces the help hint, so the message ends with one parenthesis
    // only.
    return "unknown command " + Quoted({path}) + (guess.empty() ? HelpHint(parent.path) : guess);
}

std::string Choices(const Node& group) {
    std::string choices;
    for (const auto& child : group.children)
        if (child->app) choices += (choices.empty() ? "" : ", ") + LastWord(child->path);
    return choices;
}

// What is wrong with the line given the commands picked and the words CLI11 left over; ""
// when the last command picked can run.
std::string LeftoverError(const Node& root, const std::vector<Node*>& chain,
                          const std::vector<std::string>& extras) {
    // ParseLine has already handled an empty chain with no extras, so here `extras` holds at least
    // one word.
    if (chain.empty()) {
        if (extras.front().starts_with("-"))
            return "unknown option " + Quoted({extras.front()}) + HelpHint("");
        return UnknownCommand(root, extras.front());
    }
    const Node& command = *chain.back();
    // A group takes only one of its subcommands.
    if (!command.action && (extras.empty() || !extras.front().starts_with("-"))) {
        if (!extras.empty()) return UnknownCommand(command, extras.front());
        return command.path + " needs one of: " + Choices(command) + HelpHint(command.path);
    }
    if (extras.empty()) return "";
    // One word gives "unexpected argument 'x'", two or more give "unexpected arguments 'x y'".
    return command.path + ": unexpected argument" + (extras.size() > 1 ? "s " : " ") +
           Quoted(extras) + HelpHint(command.path);
}

constexpr std::string_view kHelpCommand = "help";

// kelvctl help [COMMAND...]: the help of the command the words name.
int ShowHelp(const Node& root, const std::vector<std::string>& words, std::ostream& out,
             std::ostream& err) {
    const Node* node = &root;
    for (const std::string& word : words) {
        const auto child =
            std::find_if(node->children.begin(), node->children.end(), [&](const auto& c) {
                // A word matches a child by its path's last word or by any name CLI11 knows for
                // it, so the "color" alias also finds its command.
                return c->app && (LastWord(c->path) == word || c->app->check_name(word));
            });
        if (child == node->children.end()) return Usage(err, UnknownCommand(*node, word));
        node = child->get();
    }
    // CLI11 names a command after the words before it, as "kelvctl set dpi --help" would.
    const std::string parent = ParentPath(node->path);
    // A subcommand's help is given the program name and the parent's words, so its usage line
    // reads "kelvctl set dpi ..." and not just the subcommand's own name.
    out << (node == &root ? node->app->help()
                          : node->app->help("kelvctl" + (parent.empty() ? "" : " " + parent)));
    return 0;
}

// The words after "help" when it is the command of the line (global options skipped with their
// values): RunWith shows the help before CLI11 would take "set" in "help set" for a command.
std::optional<std::vector<std::string>> HelpWords(const CLI::App& app,
                                                  const std::vector<std::string>& line) {
    // Returns the words after "help" only when "help" is the first word that is not an option. Any
    // other first word gives nullopt and leaves the line to CLI11. Example: "-v help set" gives
    // {"set"}; "--device 2 help" skips "2" as --device's value and gives {}; "set help" gives
    // nullopt.
    std::optional<std::vector<std::string>> words;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::string& word = line[i];
        if (word == "--") break;
        if (word.starts_with("-")) {
            const CLI::Option* option =
                word.find('=') == std::string::npos ? app.get_option_no_throw(word) : nullptr;
            if (option && option->get_items_expected_max() > 0) ++i;
            continue;
        }
        if (!words && word != kHelpCommand) return std::nullopt;
        if (words)
            words->push_back(word);
        else
            words.emplace();
    }
    return words;
}

// The table lists it; HelpWords takes its words.
Action DefineHelp(CLI::App& app) {
    // The top-level commands joined by '|' become the argument's type name, which is how
    // ListValues offers them for completion.
    auto words = std::make_shared<std::vector<std::string>>();
    std::string names;
    for (const Command& command : Commands()) {
        const std::string path(command.path);
        if (path.find(' ') == std::string::npos) names += (names.empty() ? "" : "|") + path;
    }
    app.add_option("COMMAND", *words, "the command whose help to show; none: kelvctl's own")
        ->type_name(names);
    // ParseLine answers "help" from HelpWords before CLI11 parses, so this action only returns 0.
    return [](Session&, std::ostream&, std::ostream&) { return 0; };
}
const CommandRegistrar kHelp({kHelpCommand, "show the help of kelvctl or of a command",
                              DefineHelp});

}  // namespace

CommandRegistrar::CommandRegistrar(const Command& command) {
    Registry().push_back(command);
}

// The copy is sorted by path, so the tree and the listings do not depend on the order the
// registrars ran in.
std::vector<Command> Commands() {
    std::vector<Command> commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.path < b.path; });
    return commands;
}

void ShowRequired(CLI::App& app, const CLI::Option& option) {
    // Has no effect unless the App uses this file's Formatter, which RunWith installs on the root.
    if (const auto formatter = std::dynamic_pointer_cast<Formatter>(app.get_formatter()))
        formatter->Need(option);
}

std::string NumberWords(int first, int last) {
    std::string words;
    // NumberWords(1, 3) gives "1|2|3"; first > last gives "".
    for (int n = first; n <= last; ++n) words += (n == first ? "" : "|") + std::to_string(n);
    return words;
}

std::string Hex4(unsigned value) {
    char text[8];
    // Only the low 16 bits are printed, as four lowercase digits: 0x12345 gives "2345". Eight
    // chars leave room for them and the terminator.
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
    return text;
}

std::string FailedReportsText(int failed) {
    return failed == 1 ? "1 report was refused or not answered"
                       : std::to_string(failed) + " reports were refused or not answered";
}

std::string_view FaultText(device::HidFault fault) {
    switch (fault) {
        case device::HidFault::Unplugged:
            return "the mouse was unplugged";
        case device::HidFault::Stopped:
            return "the mouse stopped answering";
        case device::HidFault::Noise:
            return "the mouse answered noise";
        case device::HidFault::Refused:
            return "the mouse refused a report";
        case device::HidFault::Abandoned:
            return "the request was given up";
        case device::HidFault::None:
            break;
    }
    // Also returned for HidFault::None; FailureText does not use this text for None or Refused.
    return "";
}

std::string FailureActivity(const device::ReportFailure& failure) {
    namespace mm = device::memory_map;
    const device::Report& c = failure.command;
    // A report that is not a command report has no command byte to name.
    if (c[0] != device::kCommandReportId) return "while talking to it";
    // The address is bytes 2 and 3, high byte first: 0x02, 0x10 gives 0x0210, inside the macro
    // range 0x0200 to 0x03FF.
    const unsigned address = unsigned{c[2]} << 8 | c[3];
    const auto area = [&]() -> std::string {
        if ((address >= 0x0200 && address < 0x0400) ||
            (address >= mm::kMacroPageBase &&
             address < mm::kMacroPageBase + mm::kMacroPageCount * mm::kBlockLength))
            return "the macro area";
        if (address >= mm::kNameTableAddress &&
            address < mm::kNameTableAddress + mm::kNameTableLength)
            return "the macro names";
        if (address == mm::kPatchCodeAddress) return "the patch code";
        if (address == mm::kPatchDescriptorAddress) return "the patch descriptor";
        // The lambda is evaluated only for the two memory commands, so other commands never build
        // this text.
        return "its memory at 0x" + Hex4(address);
    };
    // For the section commands byte 2 tells the sections apart: 0 is the parameter section,
    // anything else a profile section.
    const std::string section = c[2] == 0 ? "the parameter section" : "the profile section";
    switch (c[1]) {
        case device::command::kDeviceInfo:
            return "when asked what it is";
        case device::command::kReadSection:
            return "while reading " + section;
        case device::command::kWritePiece:
            return "while writing " + section;
        case device::command::kReadMemory:
            return "while reading " + area();
        case device::command::kWriteMemory:
            return "while writing " + area();
        case device::command::kRestart:
            return "when told to restart";
        default:
            return "while talking to it";
    }
}

int Usage(std::ostream& err, std::string_view message) {
    Fail(err, message);
    // Prints like Fail but returns kUsageError, so callers can tell a bad line from a failed
    // command.
    return kUsageError;
}

int Fail(std::ostream& err, std::string_view message) {
    // A message quotes what it was given (a name, a path, a function); what was given may hold
    // line breaks and other control characters, which are shown as '?' to keep it one line.
    err << "kelvctl: " << io::Printable(message) << "\n";
    return 1;
}

// Builds the port chain from the bottom up: hidraw or the virtual mouse, then a OneDevicePort when
// one mouse is picked, then a LoggingPort when logging is asked for. Each layer wraps the previous
// `port_`. `all_` keeps the bottom port, which sees every mouse. On failure `error` holds the text
// and nullptr is returned.
std::unique_ptr<Session> Session::Create(const GlobalOptions& options, std::string& error) {
    std::unique_ptr<Session> session(new Session());
    session->image_ = res::Get("KELV731xData");
    session->pointerBackend_ = options.pointerBackend;
    // Without a clock in the options the session's own default clock is used.
    if (options.clock) session->clock_ = options.clock;
    if (!options.virtualMouse.enabled) {
        session->hidraw_ = std::make_unique<device::HidrawPort>(
            device::HidrawRoots{options.sysfsRoot, options.devRoot},
            options.hidrawCalls ? *options.hidrawCalls : device::RealHidrawSyscalls(),
            session->clock_);
        session->port_ = session->hidraw_.get();
    } else {
        session->virtual_ = device::VirtualSession::Open(options.virtualMouse, *session->clock_,
                                                         session->image_, error);
        if (!session->virtual_) return nullptr;
        session->port_ = &session->virtual_->Port();
    }
    session->all_ = session->port_;
    // The virtual mouse is one mouse; of several real ones the first is taken (the search's own
    // grouping would take it too), so that the note can name it and a restart finds it again.
    if (!options.device.empty() || session->hidraw_) {
        const std::vector<device::MouseDevice> mice = device::FindMice(
            session->port_->Describe(), device::DeviceIdsFromImage(session->image_));
        std::optional<device::MouseDevice> mouse;
        if (!options.device.empty()) {
            mouse = device::ChooseMouse(mice, options.device, error);
            // ChooseMouse has filled `error` with why nothing matched.
            if (!mouse) return nullptr;
        } else if (mice.size() > 1) {
            mouse = mice.front();
            session->mouseNote_ = device::SeveralMiceNote(
                mice, "choose another with --device N or --device PATH (see kelvctl list)");
        }
        // With exactly one mouse found and no --device, `mouse` stays empty and no OneDevicePort
        // is added.
        if (mouse) {
            session->chosen_ =
                std::make_unique<device::OneDevicePort>(*session->port_, mouse->physical);
            session->port_ = session->chosen_.get();
        }
        if (options.verbosity >= 1 && options.verboseErr) {
            // Mice are numbered from 1, matching the numbers --device accepts. The one in use is
            // recognised by its physical path.
            for (std::size_t i = 0; i < mice.size(); ++i) {
                std::string nodes;
                for (const std::string& path : mice[i].paths) nodes += " " + path;
                *options.verboseErr
                    << "kelvctl: mouse " << i + 1 << ":" << io::Printable(nodes)
                    << (mouse && mouse->physical == mice[i].physical ? " (used)" : "") << "\n";
            }
        }
    }
    if (!options.logFile.empty()) {
        std::string why;
        const int fd = io::OpenAppendLog(options.logFile, why);
        // fdopen takes ownership of fd only when it succeeds, so on failure fd is closed here.
        session->log_ = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        if (!session->log_) {
            if (fd >= 0) ::close(fd);
            error = "cannot open the report log: " + (why.empty() ? options.logFile : why);
            return nullptr;
        }
    }
    // -vv shows each line on standard error; --log appends it to the file; both can be on at once.
    if (options.verbosity >= 2 || session->log_) {
        std::ostream* shown = options.verbosity >= 2 ? options.verboseErr : nullptr;
        std::FILE* file = session->log_;
        session->logging_ = std::make_unique<device::LoggingPort>(
            *session->port_, [shown, file](const std::string& line) {
                if (shown) *shown << line << "\n";
                if (file) {
                    std::fputs((line + "\n").c_str(), file);
                    // Flushed after every line, so the log holds each report as soon as it passes,
                    // even if the run ends abruptly.
                    std::fflush(file);
                }
            });
        session->port_ = session->logging_.get();
    }
    return session;
}

Session::~Session() {
    if (log_) std::fclose(log_);
}

settings::DesktopPointerSettings& Session::DesktopPointer() {
    // Opened on first use, so commands that never touch pointer settings never open a desktop
    // backend.
    if (!pointer_) pointer_ = settings::OpenDesktopPointer(pointerBackend_);
    return *pointer_;
}

device::HidPort& Session::Port() {
    return *port_;
}

void Session::ForgetFailedReports() {
    failedReports_ = 0;
    firstFailure_.reset();
    lostAt_.reset();
}

// Every failure is counted. The first one is kept, and separately the first that means the mouse
// is gone, which FailureText prefers.
void Session::NoteFailure(const device::ReportFailure& failure) {
    ++failedReports_;
    if (!firstFailure_) firstFailure_ = failure;
    if (!lostAt_ && device::DeviceGone(failure.result.fault)) lostAt_ = failure;
}

std::string Session::FailureText(std::optional<std::string_view> activity) const {
    const std::optional<device::ReportFailure>& failure = lostAt_ ? lostAt_ : firstFailure_;
    if (!failure) return "";
    // Refusals are counted: the link carries on past them.
    const device::HidFault fault = failure->result.fault;
    // Refusals and faultless failures are described by the count, e.g. 3 gives "3 reports were
    // refused or not answered while writing the profile section"; other faults are named by their
    // own text.
    const std::string what = fault == device::HidFault::Refused || fault == device::HidFault::None
                                 ? FailedReportsText(failedReports_)
                                 : std::string(FaultText(fault));
    return what + " " + (activity ? std::string(*activity) : FailureActivity(*failure));
}

bool Session::Finish(std::string& error) {
    // Real hardware has nothing to save. The virtual mouse writes out its state and can fail.
    return !virtual_ || virtual_->Save(error);
}

namespace {

// The hidden listings completion and the manual pages are made from.
enum class Listing { None, Commands, Values };

// Takes the virtual-mouse options, the programs' shared ones, and the hidden listings from
// anywhere before "--"; `rest` gets the words for CLI11. An error is a usage error's text.
std::string TakeSharedOptions(const std::vector<std::string>& args, GlobalOptions& options,
                              std::vector<std::string>& rest, Listing& listing) {
    // Each word goes to `rest` unless it is a listing switch or the virtual-mouse options claim
    // it. The result is "" or a usage error's text.
    std::string error;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // "--" and every word after it pass to CLI11 unchanged, so a virtual-mouse switch
            // after "--" is not taken.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (args[i] == "--list-commands" || args[i] == "--list-values") {
            listing = args[i] == "--list-commands" ? Listing::Commands : Listing::Values;
            continue;
        }
        const auto taken = device::TakeVirtualMouseOption(args, i, options.virtualMouse, error);
        if (taken == device::OptionResult::Error) return error;
        if (taken == device::OptionResult::NotMine) rest.push_back(args[i]);
    }
    // Checks the collected virtual-mouse options as a whole once the line is scanned.
    return device::CheckVirtualMouseRequest(options.virtualMouse);
}

void AddGlobalOptions(CLI::App& app, GlobalOptions& options, std::string& pointerBackend) {
    app.set_version_flag("-V,--version", "kelvctl " + std::string(kVersion));
    // What tests point at a tree of their own; listed with the virtual mouse's faults.
    app.add_option("--sysfs-root", options.sysfsRoot)->type_name("DIR")->group("");
    app.add_option("--dev-root", options.devRoot)->type_name("DIR")->group("");
    app.add_flag("-v,--verbose", options.verbosity,
                 "say on standard error what kelvctl does; twice (-vv): also every report to "
                 "and from the mouse, as --virtual-log writes them");
    app.add_option("--log", options.logFile,
                   "append every report to and from the mouse to FILE (a regular file or a "
                   "terminal), as --virtual-log writes them")
        ->type_name("FILE");
    app.add_option("--device", options.device,
                   "the mouse to use when several are attached: one of its nodes, or its number, "
                   "as kelvctl list shows them (default: the first)")
        ->type_name("PATH|N");
    app.add_option("--pointer-backend", pointerBackend,
                   "the desktop whose pointer settings the pointer commands use (default: the "
                   "session's own)")
        ->type_name(std::string(settings::kPointerBackendChoices))
        ->check(CLI::Validator(
            [](const std::string& name) {
                // An empty string accepts the name; any other text is CLI11's error message.
                return settings::ParsePointerBackend(name)
                           ? std::string()
                           : "takes gnome, kde, xfce, x11 or none, not '" + name + "'";
            },
            "", "pointer backend"));
    app.footer(
        "Virtual mouse (anywhere on the line):\n" + device::VirtualMouseHelp(false) +
        "\nTest options (anywhere on the line):\n" +
        device::OptionHelpLine("  --sysfs-root=DIR",
                               "look for hidraw devices under DIR (default /sys)") +
        device::OptionHelpLine("  --dev-root=DIR", "open hidraw nodes under DIR (default /dev)") +
        device::VirtualMouseHelp(true));
}

// Parses the line; the command to run, or nullptr with `status` set (help, version, a usage
// error).
const Node* ParseLine(CLI::App& app, Node& root, const std::vector<std::string>& rest,
                      std::ostream& out, std::ostream& err, int& status) {
    status = 0;
    if (std::optional<std::vector<std::string>> words = HelpWords(app, rest)) {
        status = ShowHelp(root, *words, out, err);
        return nullptr;
    }
    // CLI11's vector overload of parse reads the words from the back, so the line is handed over
    // reversed.
    std::vector<std::string> reversed(rest.rbegin(), rest.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return nullptr;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return nullptr;
    } catch (const CLI::ParseError& e) {
        // The error names the command reached so far, so its help hint points at that command's
        // --help.
        const std::vector<Node*> chain = SelectedChain(root);
        const std::string path = chain.empty() ? "" : chain.back()->path;
        status =
            Usage(err, (path.empty() ? "" : path + ": ") + LowerFirst(e.what()) + HelpHint(path));
        return nullptr;
    }
    const std::vector<Node*> chain = SelectedChain(root);
    // With allow_extras on the root and fallthrough, leftovers after any subcommand come back
    // here. A "--" separator is not an argument and is dropped.
    std::vector<std::string> extras = app.remaining(true);
    std::erase(extras, "--");
    // A bare "kelvctl" prints the help on the error stream and counts as a usage error.
    if (chain.empty() && extras.empty()) {
        err << app.help();
        status = kUsageError;
        return nullptr;
    }
    if (const std::string problem = LeftoverError(root, chain, extras); !problem.empty()) {
        status = Usage(err, problem);
        return nullptr;
    }
    // LeftoverError never returns "" for an empty chain, so the chain has a last command here.
    return chain.back();
}

// Exceptions from the action become a failure that names the command. Finish runs after a failing
// command too, so the virtual mouse is still saved, and a failed save replaces the command's
// status.
int RunCommand(const Node& command, const GlobalOptions& options, std::ostream& out,
               std::ostream& err) {
    std::string error;
    auto session = Session::Create(options, error);
    if (!session) return Fail(err, error);
    int status = 1;
    try {
        status = command.action(*session, out, err);
    } catch (const std::exception& e) {
        status = Fail(err, command.path + ": " + e.what());
    }
    if (!session->Finish(error)) return Fail(err, error);
    return status;
}

int RunWith(GlobalOptions options, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err) {
    std::vector<std::string> rest;
    Listing listing = Listing::None;
    if (const std::string problem = TakeSharedOptions(args, options, rest, listing);
        !problem.empty()) {
        return Usage(err, problem + HelpHint(""));
    }

    CLI::App app("Configures the KELV731x gaming mouse from the command line.", "kelvctl");
    // Lets options given to the root appear after a subcommand's name, where that subcommand
    // passes them up.
    app.fallthrough();
    // Leftovers are collected here, whichever command they follow, and reported below.
    app.allow_extras();
    // A flag is given or not: "--json=false" is not taken for true.
    app.option_defaults()->disable_flag_override();
    const auto formatter = std::make_shared<Formatter>();
    app.formatter(formatter);
    app.get_formatter()->column_width(27);
    std::string pointerBackend;
    AddGlobalOptions(app, options, pointerBackend);

    const std::unique_ptr<Node> root = CommandTree();
    root->app = &app;
    try {
        AddSubcommands(*root);
    } catch (const CLI::Error& e) {
        return Fail(err, std::string("command table: ") + e.what());
    }

    // The listings are written before the line is parsed, so they need no command and end the run
    // with 0.
    if (listing == Listing::Commands) ListCommands(*root, *formatter, out);
    if (listing == Listing::Values) ListValues(*root, out);
    if (listing != Listing::None) return 0;
    int status = 0;
    const Node* command = ParseLine(app, *root, rest, out, err, status);
    if (!command) return status;
    // The validator has already accepted the name, so only a name that was given is parsed.
    if (!pointerBackend.empty())
        options.pointerBackend = settings::ParsePointerBackend(pointerBackend);
    return RunCommand(*command, options, out, err);
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    GlobalOptions options;
    // Verbose output goes to the error stream unless the caller's options name another stream.
    options.verboseErr = &err;
    return RunWith(std::move(options), args, out, err);
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const GlobalOptions& options) {
    GlobalOptions own = options;
    if (!own.verboseErr) own.verboseErr = &err;
    return RunWith(std::move(own), args, out, err);
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        device::Clock& clock) {
    GlobalOptions options;
    options.clock = &clock;
    options.verboseErr = &err;
    return RunWith(std::move(options), args, out, err);
}

}  // namespace kelv::cli
