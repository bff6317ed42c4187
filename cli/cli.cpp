#include "cli/cli.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

#include "device/device_link.h"
#include "device/hidraw_port.h"
#include "io/output.h"
#include "kelv/version.h"
#include "resources/bundle.h"
#include "settings/desktop/pointer_backends.h"

namespace kelv::cli {

namespace {

std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// Positionals are shown by their names alone: "FILE", not "FILE TEXT".
class Formatter : public CLI::Formatter {
  public:
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_positional() ? "" : CLI::Formatter::make_option_opts(option);
    }
};

// One command of the tree built for a run.
struct Node {
    std::string path;  // "" for kelvctl itself
    std::string summary;
    Action (*define)(CLI::App&) = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    CLI::App* app = nullptr;
    Action action;

    bool Used() const {
        return define || std::any_of(children.begin(), children.end(),
                                     [](const auto& child) { return child->Used(); });
    }
};

std::string ParentPath(const std::string& path) {
    const std::size_t space = path.rfind(' ');
    return space == std::string::npos ? "" : path.substr(0, space);
}

std::string LastWord(const std::string& path) {
    const std::size_t space = path.rfind(' ');
    return space == std::string::npos ? path : path.substr(space + 1);
}

Node* Ensure(std::map<std::string, Node*>& nodes, const std::string& path) {
    if (const auto found = nodes.find(path); found != nodes.end()) return found->second;
    Node* parent = Ensure(nodes, ParentPath(path));
    parent->children.push_back(std::make_unique<Node>());
    Node* node = parent->children.back().get();
    node->path = path;
    nodes[path] = node;
    return node;
}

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
        child->app = parent.app->add_subcommand(LastWord(child->path), child->summary);
        child->app->footer(
            "Global options (see kelvctl --help) may be given anywhere on the line.");
        if (child->define) child->action = child->define(*child->app);
        AddSubcommands(*child);
    }
}

// The commands given on the line, outermost first.
std::vector<Node*> SelectedChain(Node& root) {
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

std::string HelpHint(const std::string& path) {
    return " (see kelvctl " + (path.empty() ? "" : path + " ") + "--help)";
}

std::string Quoted(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return "'" + text + "'";
}

// "--name=VALUE", "-h,--help"; positionals as "FILE", "[SLOT]", "FILE...".
std::string OptionSpec(const CLI::Option& option) {
    if (option.get_positional()) {
        std::string name = option.get_name(true);
        if (option.get_items_expected_max() > 1) name += "...";
        return option.get_required() ? name : "[" + name + "]";
    }
    std::string names;
    for (const std::string& s : option.get_snames()) names += (names.empty() ? "-" : ",-") + s;
    for (const std::string& l : option.get_lnames()) names += (names.empty() ? "--" : ",--") + l;
    if (option.get_items_expected_max() == 0) return names;
    // CLI11's own type names for options that set none.
    std::string type = option.get_type_name();
    if (type == "INT" || type == "UINT" || type == "FLOAT" || type == "NUMBER") type = "N";
    if (type.empty() || type == "TEXT") type = "VALUE";
    return names + "=" + type;
}

void ListCommands(const Node& node, std::ostream& out) {
    std::string options, arguments;
    for (const CLI::Option* option : node.app->get_options()) {
        std::string& field = option->get_positional() ? arguments : options;
        field += (field.empty() ? "" : " ") + OptionSpec(*option);
    }
    if (node.path.empty()) {
        for (const device::VirtualMouseSwitch& s : device::VirtualMouseSwitches()) {
            const std::string value(s.value);
            options += " " + std::string(s.name);
            if (!value.empty()) options += s.valueOptional ? "[=" + value + "]" : "=" + value;
        }
    }
    out << "kelvctl" << (node.path.empty() ? "" : " " + node.path) << "\t" << options << "\t"
        << arguments << "\t" << node.app->get_description() << "\n";
    for (const auto& child : node.children) {
        if (child->app) ListCommands(*child, out);
    }
}

std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z'))) {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// What is wrong with the line given the commands picked and the words CLI11 left over; ""
// when the last command picked can run.
std::string LeftoverError(const std::vector<Node*>& chain, const std::vector<std::string>& extras) {
    if (chain.empty()) {
        const bool option = extras.front().starts_with("-");
        return (option ? "unknown option " : "unknown command ") + Quoted({extras.front()}) +
               HelpHint("");
    }
    const Node& command = *chain.back();
    // A group takes only one of its subcommands.
    if (!command.action && (extras.empty() || !extras.front().starts_with("-"))) {
        if (!extras.empty()) {
            return "unknown command " + Quoted({command.path, extras.front()}) +
                   HelpHint(command.path);
        }
        std::string choices;
        for (const auto& child : command.children)
            if (child->app) choices += (choices.empty() ? "" : ", ") + LastWord(child->path);
        return command.path + " needs one of: " + choices + HelpHint(command.path);
    }
    if (extras.empty()) return "";
    return command.path + ": unexpected argument" + (extras.size() > 1 ? "s " : " ") +
           Quoted(extras) + HelpHint(command.path);
}

}  // namespace

CommandRegistrar::CommandRegistrar(const Command& command) {
    Registry().push_back(command);
}

std::vector<Command> Commands() {
    std::vector<Command> commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.path < b.path; });
    return commands;
}

std::string Hex4(unsigned value) {
    char text[8];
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
    return "";
}

std::string FailureActivity(const device::ReportFailure& failure) {
    namespace mm = device::memory_map;
    const device::Report& c = failure.command;
    if (c[0] != device::kCommandReportId) return "while talking to it";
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
        return "its memory at 0x" + Hex4(address);
    };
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

int Fail(std::ostream& err, std::string_view message) {
    // A message quotes what it was given (a name, a path, a function); what was given may hold
    // line breaks and other control characters, which are shown as '?' to keep it one line.
    err << "kelvctl: " << io::Printable(message) << "\n";
    return 1;
}

std::unique_ptr<Session> Session::Create(const GlobalOptions& options, std::string& error) {
    std::unique_ptr<Session> session(new Session());
    session->image_ = res::Get("KELV731xData");
    session->pointerBackend_ = options.pointerBackend;
    if (options.clock) session->clock_ = options.clock;
    if (!options.virtualMouse.enabled) {
        session->hidraw_ = std::make_unique<device::HidrawPort>(
            device::HidrawRoots{options.sysfsRoot, options.devRoot});
        session->port_ = session->hidraw_.get();
    } else {
        session->virtual_ = device::VirtualSession::Open(options.virtualMouse, *session->clock_,
                                                         session->image_, error);
        if (!session->virtual_) return nullptr;
        session->port_ = &session->virtual_->Port();
    }
    return session;
}

Session::~Session() = default;

settings::DesktopPointerSettings& Session::DesktopPointer() {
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
    const std::string what = fault == device::HidFault::Refused || fault == device::HidFault::None
                                 ? FailedReportsText(failedReports_)
                                 : std::string(FaultText(fault));
    return what + " " + (activity ? std::string(*activity) : FailureActivity(*failure));
}

bool Session::Finish(std::string& error) {
    return !virtual_ || virtual_->Save(error);
}

namespace {

int RunWith(GlobalOptions options, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err) {
    // The virtual-mouse options are the programs' shared ones, taken anywhere before "--";
    // so is the hidden --list-commands.
    std::vector<std::string> rest;
    std::string error;
    bool listCommands = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (args[i] == "--list-commands") {
            listCommands = true;
            continue;
        }
        const auto taken = device::TakeVirtualMouseOption(args, i, options.virtualMouse, error);
        if (taken == device::OptionResult::Error) return Fail(err, error);
        if (taken == device::OptionResult::NotMine) rest.push_back(args[i]);
    }
    if (const std::string problem = device::CheckVirtualMouseRequest(options.virtualMouse);
        !problem.empty()) {
        return Fail(err, problem);
    }

    CLI::App app("Configures the KELV731x gaming mouse from the command line.", "kelvctl");
    app.fallthrough();
    // Leftovers are collected here, whichever command they follow, and reported below.
    app.allow_extras();
    // A flag is given or not: "--json=false" is not taken for true.
    app.option_defaults()->disable_flag_override();
    app.formatter(std::make_shared<Formatter>());
    app.get_formatter()->column_width(27);
    app.set_version_flag("--version", "kelvctl " + std::string(kVersion));
    app.add_option("--sysfs-root", options.sysfsRoot,
                   "look for hidraw devices under DIR (default /sys)")
        ->type_name("DIR");
    app.add_option("--dev-root", options.devRoot, "open hidraw nodes under DIR (default /dev)")
        ->type_name("DIR");
    std::string pointerBackend;
    app.add_option("--pointer-backend", pointerBackend,
                   "the desktop whose pointer settings the pointer commands use (default: the "
                   "session's own)")
        ->type_name(std::string(settings::kPointerBackendChoices))
        ->check(CLI::Validator(
            [](const std::string& name) {
                return settings::ParsePointerBackend(name)
                           ? std::string()
                           : "takes gnome, kde, xfce, x11 or none, not '" + name + "'";
            },
            "", "pointer backend"));

    const std::unique_ptr<Node> root = CommandTree();
    root->app = &app;
    try {
        AddSubcommands(*root);
    } catch (const CLI::Error& e) {
        return Fail(err, std::string("command table: ") + e.what());
    }
    app.footer("Virtual mouse (anywhere on the line):\n" + device::VirtualMouseHelp());

    if (listCommands) {
        ListCommands(*root, out);
        return 0;
    }
    std::vector<std::string> reversed(rest.rbegin(), rest.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        const std::vector<Node*> chain = SelectedChain(*root);
        const std::string path = chain.empty() ? "" : chain.back()->path;
        return Fail(err, (path.empty() ? "" : path + ": ") + LowerFirst(e.what()) + HelpHint(path));
    }
    const std::vector<Node*> chain = SelectedChain(*root);
    std::vector<std::string> extras = app.remaining(true);
    std::erase(extras, "--");
    if (chain.empty() && extras.empty()) {
        err << app.help();
        return 1;
    }
    if (const std::string problem = LeftoverError(chain, extras); !problem.empty()) {
        return Fail(err, problem);
    }
    const Node& command = *chain.back();
    if (!pointerBackend.empty())
        options.pointerBackend = settings::ParsePointerBackend(pointerBackend);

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

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunWith(GlobalOptions(), args, out, err);
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        device::Clock& clock) {
    GlobalOptions options;
    options.clock = &clock;
    return RunWith(std::move(options), args, out, err);
}

}  // namespace kelv::cli
