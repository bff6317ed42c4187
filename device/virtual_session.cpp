/*
 * Parses the --virtual-* command-line options into a VirtualMouseRequest, prints their help from
 * one table, and builds the mouse they ask for. TakeVirtualMouseOption is offered each argument in
 * turn, and CheckVirtualMouseRequest runs once all are taken, refusing shaping options that come
 * without --virtual-mouse. VirtualSession::Open turns the request into VirtualMouseOptions, loads
 * the state file when one is named, opens the report log and hooks it to the mouse as its report
 * listener, then puts the mouse on a VirtualHidPort with optional decoys. Save writes the state
 * back only when its bytes differ from those loaded or last saved.
 */
#include "device/virtual_session.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "device/device_link.h"
#include "io/file_io.h"

namespace kelv::device {

namespace {

// A minute is longer than any system waits for a device.
constexpr unsigned kMaxTimeoutMs = 60000;

// Drives help and listings only: TakeVirtualMouseOption matches each name by hand, so a new entry
// here is not parsed by itself. Entries with fault set appear only in VirtualMouseHelp(true).
constexpr VirtualMouseSwitch kSwitches[] = {
    {"--virtual-mouse", "FILE", true,
     "talk to a virtual mouse instead of hardware; with FILE its\nstate is kept in FILE between "
     "runs"},
    {"--virtual-layout", "A|B|C", false, "layout of a new virtual mouse (default A)"},
    {"--virtual-chip", "N", false, "chip type the virtual mouse reports (default 4)"},
    {"--virtual-split", "", false, "virtual mouse with separate command and data interfaces"},
    {"--virtual-decoys", "", false, "put a keyboard and look-alike interfaces beside it"},
    {"--virtual-log", "FILE", false,
     "append every report the virtual mouse receives (\"> 40 ...\")\nor answers (\"< 41 ...\") "
     "to FILE"},
    {"--virtual-vanish-after", "N", false, "the virtual mouse leaves the bus after N reports",
     true},
    {"--virtual-refuse", "N", false, "the virtual mouse refuses the Nth command report", true},
    {"--virtual-garbage", "N", false, "the Nth fetch from the virtual mouse answers noise", true},
    {"--virtual-hang-after", "N", false,
     "the virtual mouse answers nothing after N reports; each\nlater request fails after the "
     "timeout",
     true},
    {"--virtual-timeout-ms", "MS", false,
     "how long a request waits for a virtual mouse that does not\nanswer (default 5000, as the "
     "kernel)",
     true},
};

// "--name=value" or "--name value"; nullopt when args[i] is not the option, an empty optional
// when its value is missing.
std::optional<std::optional<std::string>> TakeValue(std::span<const std::string> args,
                                                    std::size_t& i, std::string_view name) {
    // For args {"--virtual-chip", "7"} at i = 0 this returns "7" and leaves i at 1; with
    // "--virtual-chip" as the last argument it returns an engaged optional holding no value, which
    // the caller reports as a bad value.
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) return std::optional<std::string>();
        return std::optional<std::string>(args[++i]);
    }
    // The '=' right after the name keeps a longer option sharing its prefix from matching.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return std::optional<std::string>(arg.substr(name.size() + 1));
    }
    return std::nullopt;
}

// Only a single letter in either case is a layout.
std::optional<Layout> ParseLayout(std::string_view text) {
    if (text == "A" || text == "a") return Layout::A;
    if (text == "B" || text == "b") return Layout::B;
    if (text == "C" || text == "c") return Layout::C;
    return std::nullopt;
}

// The whole text must be digits within [low, high]: "12x", "-1", an empty or missing value, and
// one too large for unsigned all give nullopt; "256" fails for the chip's 0..255.
std::optional<unsigned> ParseNumber(const std::optional<std::string>& value, unsigned low,
                                    unsigned high) {
    const std::string text = value.value_or("");
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < low ||
        n > high) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::span<const VirtualMouseSwitch> VirtualMouseSwitches() {
    return kSwitches;
}

// Worked case: "  --virtual-split" is 17 characters and gets 10 spaces to reach column 27; "
// --virtual-vanish-after=N" is 26, and 26 + 2 > 27, so its text starts on the next line after 27
// spaces.
std::string OptionHelpLine(std::string_view head, std::string_view text) {
    // The column the programs' CLI11 help puts option texts in; help2man splits an option from
    // its text at two spaces.
    constexpr std::size_t kColumn = 27;
    std::string line(head);
    if (line.size() + 2 <= kColumn) {
        line.append(kColumn - line.size(), ' ');
    } else {
        line += "\n" + std::string(kColumn, ' ');
    }
    std::string rest(text);
    // Each line break in the text is followed by the column's indentation; the search resumes past
    // the inserted spaces, which hold no line break.
    for (std::size_t at = rest.find('\n'); at != std::string::npos; at = rest.find('\n', at + 1))
        rest.insert(at + 1, std::string(kColumn, ' '));
    return line + rest + "\n";
}

// A value shows as "[=FILE]" when it can only follow '=', as "=N" otherwise, and not at all for
// plain switches.
std::string VirtualMouseHelp(bool faults) {
    std::string help;
    for (const VirtualMouseSwitch& s : kSwitches) {
        if (s.fault != faults) continue;
        std::string head = "  " + std::string(s.name);
        if (!s.value.empty()) {
            head +=
                s.valueOptional ? "[=" + std::string(s.value) + "]" : "=" + std::string(s.value);
        }
        help += OptionHelpLine(head, s.help);
    }
    return help;
}

OptionResult TakeVirtualMouseOption(std::span<const std::string> args, std::size_t& i,
                                    VirtualMouseRequest& request, std::string& error) {
    // The exact match comes before the "=" form, and a bare --virtual-mouse never takes the next
    // argument as its file, so a file is given only as --virtual-mouse=FILE.
    const std::string& arg = args[i];
    if (arg == "--virtual-mouse") {
        request.enabled = true;
        return OptionResult::Taken;
    }
    if (arg.starts_with("--virtual-mouse=")) {
        request.enabled = true;
        // 16 is the length of "--virtual-mouse=".
        request.file = arg.substr(16);
        if (request.file.empty()) {
            error = "--virtual-mouse= needs a file";
            return OptionResult::Error;
        }
        return OptionResult::Taken;
    }
    if (auto value = TakeValue(args, i, "--virtual-layout")) {
        // A missing value leaves the layout empty, which the check below reports as an error.
        request.layout = *value ? ParseLayout(**value) : std::nullopt;
        if (!request.layout) {
            error = "--virtual-layout takes A, B or C";
            return OptionResult::Error;
        }
        return OptionResult::Taken;
    }
    if (auto value = TakeValue(args, i, "--virtual-chip")) {
        const auto chip = ParseNumber(*value, 0, 255);
        if (!chip) {
            error = "--virtual-chip takes a number 0..255";
            return OptionResult::Error;
        }
        request.chipType = static_cast<std::uint8_t>(*chip);
        return OptionResult::Taken;
    }
    if (arg == "--virtual-split") {
        request.split = true;
        return OptionResult::Taken;
    }
    if (arg == "--virtual-decoys") {
        request.decoys = true;
        return OptionResult::Taken;
    }
    if (auto value = TakeValue(args, i, "--virtual-log")) {
        if (!*value || (*value)->empty()) {
            error = "--virtual-log needs a file";
            return OptionResult::Error;
        }
        request.logFile = **value;
        return OptionResult::Taken;
    }
    // Each fault takes 1..1000000000 through a pointer to its request member, so 0, which means
    // none, cannot be asked for; the upper bound fits in int.
    const struct {
        std::string_view name;
        int VirtualMouseRequest::*count;
    } faults[] = {{"--virtual-vanish-after", &VirtualMouseRequest::vanishAfter},
                  {"--virtual-refuse", &VirtualMouseRequest::refuseCommand},
                  {"--virtual-garbage", &VirtualMouseRequest::garbageFetch},
                  {"--virtual-hang-after", &VirtualMouseRequest::hangAfter}};
    for (const auto& fault : faults) {
        if (auto value = TakeValue(args, i, fault.name)) {
            const auto n = ParseNumber(*value, 1, 1000000000);
            if (!n) {
                error = std::string(fault.name) + " takes a number 1 or more";
                return OptionResult::Error;
            }
            request.*fault.count = static_cast<int>(*n);
            return OptionResult::Taken;
        }
    }
    if (auto value = TakeValue(args, i, "--virtual-timeout-ms")) {
        // 0 is accepted here; Open converts the value to microseconds.
        request.timeoutMs = ParseNumber(*value, 0, kMaxTimeoutMs);
        if (!request.timeoutMs) {
            error = "--virtual-timeout-ms takes a number of milliseconds 0.." +
                    std::to_string(kMaxTimeoutMs);
            return OptionResult::Error;
        }
        return OptionResult::Taken;
    }
    return OptionResult::NotMine;
}

// The state file needs no entry in the list: it is set only together with enabled.
std::string CheckVirtualMouseRequest(const VirtualMouseRequest& request) {
    if (request.enabled) return "";
    const struct {
        bool given;
        std::string_view name;
    } shaping[] = {{request.layout.has_value(), "--virtual-layout"},
                   {request.chipType.has_value(), "--virtual-chip"},
                   {request.split, "--virtual-split"},
                   {request.decoys, "--virtual-decoys"},
                   {!request.logFile.empty(), "--virtual-log"},
                   {request.vanishAfter > 0, "--virtual-vanish-after"},
                   {request.refuseCommand > 0, "--virtual-refuse"},
                   {request.garbageFetch > 0, "--virtual-garbage"},
                   {request.hangAfter > 0, "--virtual-hang-after"},
                   {request.timeoutMs.has_value(), "--virtual-timeout-ms"}};
    for (const auto& option : shaping) {
        // Only the first such option is named, in the list's order.
        if (option.given) return std::string(option.name) + " needs --virtual-mouse";
    }
    return "";
}

std::unique_ptr<VirtualSession> VirtualSession::Open(const VirtualMouseRequest& request,
                                                     Clock& clock,
                                                     std::span<const std::uint8_t> image,
                                                     std::string& error, bool keepLog) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<VirtualSession> session(new VirtualSession());
    VirtualMouseOptions options;
    options.layout = request.layout.value_or(Layout::A);
    if (request.chipType) options.chipType = *request.chipType;
    options.separateInterfaces = request.split;
    options.keepLog = keepLog;
    options.faults.vanishAfterReports = request.vanishAfter;
    options.faults.refuseCommandNumber = request.refuseCommand;
    options.faults.garbageFetchNumber = request.garbageFetch;
    options.faults.hangAfterReports = request.hangAfter;
    // Widened before multiplying: 5000 ms becomes 5000000 µs.
    if (request.timeoutMs) options.timeoutMicros = std::uint64_t{*request.timeoutMs} * 1000;
    // The mouse is built from the default image first, so a missing state file leaves it holding
    // that image.
    session->mouse_ = std::make_unique<VirtualMouse>(clock, image, options);
    if (!request.file.empty()) {
        bool missing = false;
        if (!LoadVirtualMouse(*session->mouse_, request.file, missing, error)) {
            // LoadVirtualMouse has already set `error`; a missing file just goes on with the fresh
            // mouse, and saved_ stays empty so the first Save writes the file.
            if (!missing) return nullptr;
        } else if (request.layout && *request.layout != session->mouse_->Options().layout) {
            error = request.file + " holds a layout " +
                    std::string(LayoutName(session->mouse_->Options().layout)) +
                    " mouse; --virtual-layout=" + std::string(LayoutName(*request.layout)) +
                    " does not apply";
            return nullptr;
        } else {
            // Kept to tell in Save whether anything changed since the load.
            session->saved_ = VirtualMouseFileBytes(*session->mouse_);
        }
        // Set for a missing file too, so Save creates it.
        session->file_ = request.file;
    }
    if (!request.logFile.empty()) {
        // Appended to, so that the runs of a session add up in one file.
        std::string why;
        const int fd = io::OpenAppendLog(request.logFile, why);
        // If fdopen fails, the descriptor is closed here and errno describes the failure; the
        // session's destructor closes the stream otherwise.
        session->log_ = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        if (!session->log_) {
            if (fd >= 0) {
                why = request.logFile + ": " + std::strerror(errno);
                ::close(fd);
            }
            error = "cannot open the report log: " + why;
            return nullptr;
        }
        session->logFile_ = request.logFile;
        // The listener holds a raw pointer to the session, which owns the mouse that calls it.
        session->mouse_->SetReportListener(
            [s = session.get()](const VirtualExchange& exchange) { s->WriteLogLine(exchange); });
    }
    // The port gets a raw pointer; the session owns both the port and the mouse it points at.
    session->port_ = std::make_unique<VirtualHidPort>(session->mouse_.get());
    if (request.decoys) {
        // The two decoys added with true sit before the mouse in the listing, the other two after
        // it; most copy the mouse's vendor and product from the image, and the last adds one to
        // the product, wrapping 0xFFFF to 0 through the uint16 cast.
        const DeviceIds ids = DeviceIdsFromImage(image);
        auto& port = *session->port_;
        port.AddInterface({"USB Keyboard", {0x046D, 0xC31C, 0x6400}, 0, true}, true);
        port.AddInterface(
            {"Mouse pointer collection", {ids.vendorId, ids.productId, 0x0100}, 0, true}, true);
        port.AddInterface({"Mouse vendor collection (64-byte reports)",
                           {ids.vendorId, ids.productId, 0x0100},
                           64,
                           true});
        port.AddInterface({"Other product, same maker",
                           {ids.vendorId, static_cast<std::uint16_t>(ids.productId + 1), 0x0100},
                           8,
                           true});
    }
    return session;
}

VirtualSession::~VirtualSession() {
    if (log_) std::fclose(log_);
}

// Flushed line by line, so that whoever watches the file sees each report as it happens.
void VirtualSession::WriteLogLine(const VirtualExchange& exchange) {
    // Each line is flushed at once; only the first failure's errno is kept, with EIO when stdio
    // left errno at 0.
    const std::string line = FormatExchange(exchange) + "\n";
    if ((std::fputs(line.c_str(), log_) == EOF || std::fflush(log_) != 0) && logErrno_ == 0) {
        logErrno_ = errno != 0 ? errno : EIO;
    }
}

bool VirtualSession::Save(std::string& error) {
    if (!file_.empty()) {
        // Unchanged, the file stays as it is: its time, and any link or copy of it.
        std::vector<std::uint8_t> bytes = VirtualMouseFileBytes(*mouse_);
        // With no file loaded saved_ is empty, so the first Save always writes.
        if (bytes != saved_) {
            if (!SaveVirtualMouse(*mouse_, file_, error)) return false;
            saved_ = std::move(bytes);
        }
    }
    // The log error stays set, so every later Save fails too, even after the state itself was
    // written.
    if (logErrno_ != 0) {
        error = logFile_ + ": the report log is incomplete: " + std::strerror(logErrno_);
        return false;
    }
    return true;
}

}  // namespace kelv::device
