/*
 * Simulates a mouse that talks in feature reports: command reports (ID 0x40) set up a section
 * write, a memory write or a fetch, and data reports (ID 0x41) carry the bytes seven at a time.
 * VirtualMouse loads a parameter section, a profile section and memory addressed modulo 0x10000
 * from an image, and options can make it refuse, garble, fail, hang or vanish after set counts.
 * VirtualHidPort lists and opens the mouse's interfaces and extra interfaces under "virtual:"
 * paths. Each handle stores the mouse's generation when it is opened, so an unplug, vanish or
 * restart makes older handles fail with ENODEV.
 */
#include "device/virtual_mouse.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace kelv::device {

namespace {

constexpr std::uint8_t kCommandId = 0x40;
constexpr std::uint8_t kDataId = 0x41;
constexpr std::uint16_t kVirtualRelease = 0x0100;
constexpr const char* kMousePathPrefix = "virtual:kelv731x/";
constexpr const char* kOtherPathPrefix = "virtual:other/";

// Copies only the bytes that both fit in `to` and remain in the image after `from`; the rest of
// `to` is left untouched. For example, a 300-byte image copied from 256 into 512 bytes fills only
// the first 44.
void CopyFrom(std::span<const std::uint8_t> image, std::size_t from, std::span<std::uint8_t> to) {
    for (std::size_t i = 0; i < to.size() && from + i < image.size(); ++i) to[i] = image[from + i];
}

// Sums the bytes modulo 256 and XORs the result with 0x5A; for example, bytes 0x01 and 0x02 give
// 0x03 ^ 0x5A = 0x59.
std::uint8_t SectionChecksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>((sum & 0xFF) ^ 0x5A);
}

// Counts the handles of a port that are still open.
class LiveCount {
  public:
    // Increments the shared count on construction and decrements it on destruction. Copying is
    // deleted so that each handle is counted exactly once.
    explicit LiveCount(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
    ~LiveCount() { --*count_; }
    LiveCount(const LiveCount&) = delete;
    LiveCount& operator=(const LiveCount&) = delete;

  private:
    std::shared_ptr<int> count_;
};

// One opened interface of the virtual mouse. It dies with the mouse's generation: after a
// restart or unplug the old handle fails like a hidraw fd of a removed device.
class MouseInterface : public HidDevice {
  public:
    MouseInterface(VirtualMouse& mouse, int iface, std::shared_ptr<int> live)
        : live_(std::move(live)), mouse_(mouse), iface_(iface), generation_(mouse.Generation()) {}

    bool GetAttributes(HidAttributes& out) override {
        if (!Alive()) return false;
        out = {mouse_.VendorId(), mouse_.ProductId(), kVirtualRelease};
        return true;
    }
    bool GetFeatureReportLength(std::uint16_t& out) override {
        if (!Alive()) return false;
        out = static_cast<std::uint16_t>(kReportLength);
        return true;
    }
    HidResult SetFeature(const Report& report) override {
        if (!Alive()) return kGone;
        return mouse_.HandleSetFeature(iface_, report);
    }
    HidResult GetFeature(Report& report) override {
        if (!Alive()) return kGone;
        return mouse_.HandleGetFeature(iface_, report);
    }

  private:
    // As hidraw answers on a node whose device has left.
    static constexpr HidResult kGone{HidFault::Unplugged, ENODEV};
    // A restart also bumps the generation, so a handle stays dead after the mouse comes back; only
    // a fresh Open works again.
    bool Alive() { return mouse_.Generation() == generation_ && mouse_.Present(); }
    LiveCount live_;
    VirtualMouse& mouse_;
    int iface_;
    std::uint64_t generation_;
};

// Any other interface: answers everything, so a link that picks it gives itself away.
class OtherInterface : public HidDevice {
  public:
    OtherInterface(VirtualInterface iface, std::shared_ptr<int> live)
        : live_(std::move(live)), iface_(std::move(iface)) {}
    bool GetAttributes(HidAttributes& out) override {
        out = iface_.attributes;
        return true;
    }
    bool GetFeatureReportLength(std::uint16_t& out) override {
        out = iface_.featureReportLength;
        return true;
    }
    HidResult SetFeature(const Report&) override { return kHidOk; }
    HidResult GetFeature(Report& report) override {
        // Keeps byte 0, the report ID, and zeroes every other byte.
        std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
        return kHidOk;
    }

  private:
    LiveCount live_;
    VirtualInterface iface_;
};

}  // namespace

// A failed fetch has no reply bytes, so its line shows only the requested ID, as in "< 41 failed".
// Otherwise each byte of the reply (for a fetch) or the request (for a send) is printed as " XX",
// and " refused" or " timed out" is added when the send was not accepted.
std::string FormatExchange(const VirtualExchange& exchange) {
    std::string line = exchange.get ? "<" : ">";
    const Report& bytes = exchange.get ? exchange.reply : exchange.request;
    if (exchange.get && !exchange.accepted) {
        char id[4];
        std::snprintf(id, sizeof id, " %02X", exchange.request[0]);
        return line + id + (exchange.timedOut ? " timed out" : " failed");
    }
    for (const std::uint8_t b : bytes) {
        char text[4];
        std::snprintf(text, sizeof text, " %02X", b);
        line += text;
    }
    if (!exchange.accepted) line += exchange.timedOut ? " timed out" : " refused";
    return line;
}

// The parameter bytes come from image offset 0 and the profile from offset 104. The packed area
// starting at offset 256 goes to memory 0x0200 for layout A and 0x4000 for layout B. Image bytes
// that are missing leave the zero-filled memory as it is.
VirtualMouse::VirtualMouse(Clock& clock, std::span<const std::uint8_t> image,
                           VirtualMouseOptions options)
    : clock_(clock), options_(std::move(options)), memory_(kMemorySize, 0) {
    CopyFrom(image, 0, parameter_);
    CopyFrom(image, 104, profile_);
    std::span<std::uint8_t> memory(memory_);
    switch (options_.layout) {
        case Layout::A:
            CopyFrom(image, 256, memory.subspan(0x0200, memory_map::kPackedAreaLength));
            break;
        case Layout::B:
            CopyFrom(image, 256, memory.subspan(0x4000, memory_map::kPackedAreaLength));
            break;
        case Layout::C:
            // The Flash form of the image: name table from 256, eight pages from 1280 + 1024 i.
            if (image.size() > 256) {
                CopyFrom(
                    image, 256,
                    memory.subspan(memory_map::kNameTableAddress, memory_map::kNameTableLength));
            }
            for (int i = 0; i < 8; ++i) {
                // Page i starts at 1280 + 1024 i in the image, so page 2 starts at 3328. The first
                // page that begins past the image's end stops the loop.
                const std::size_t from = 1280 + 1024 * static_cast<std::size_t>(i);
                if (from >= image.size()) break;
                CopyFrom(image, from,
                         memory.subspan(memory_map::MacroPageAddress(i), memory_map::kBlockLength));
            }
            break;
        case Layout::None:
            break;
    }
    // The flash chip keeps its macro storage kind in bits 7-6 of parameter byte 6.
    const std::uint8_t bits = options_.layout == Layout::B   ? 0x80
                              : options_.layout == Layout::C ? 0xC0
                                                             : 0;
    // When the storage bits disagree with the layout, they are overwritten and byte 103 is
    // recomputed as the checksum of bytes 0-102. For example, byte 6 = 0x05 under layout C becomes
    // 0xC5.
    if (bits != 0 && (parameter_[6] & 0xC0) != bits) {
        parameter_[6] = static_cast<std::uint8_t>((parameter_[6] & 0x3F) | bits);
        parameter_[103] = SectionChecksum(std::span(parameter_).first(103));
    }
}

// Big-endian: parameter bytes 2 and 3 of 0x12 and 0x34 give vendor 0x1234.
std::uint16_t VirtualMouse::VendorId() const {
    return static_cast<std::uint16_t>(parameter_[2] << 8 | parameter_[3]);
}
std::uint16_t VirtualMouse::ProductId() const {
    return static_cast<std::uint16_t>(parameter_[4] << 8 | parameter_[5]);
}

// A restart ends lazily: the first check at or after backAtMicros_ clears restarting_. Unplug and
// Vanish last until Plug is called.
bool VirtualMouse::Present() {
    if (unplugged_ || vanished_) return false;
    if (restarting_ && clock_.NowMicros() >= backAtMicros_) restarting_ = false;
    return !restarting_;
}

void VirtualMouse::Unplug() {
    // The generation moves only on the first unplug, and any half-done write or fetch is dropped.
    if (!unplugged_) ++generation_;
    unplugged_ = true;
    pending_ = Pending::None;
}

// Leaves the generation alone, so handles opened before an unplug or vanish stay dead.
void VirtualMouse::Plug() {
    unplugged_ = false;
    vanished_ = false;
}

void VirtualMouse::Vanish() {
    vanished_ = true;
    ++generation_;
    pending_ = Pending::None;
}

// Logs a report and counts it towards the vanishing fault.
void VirtualMouse::Record(const VirtualExchange& entry) {
    // Every recorded report counts, whether it was refused or timed out. The vanish test uses
    // equality, so it fires once: a value of 10 logs the tenth report and then removes the mouse.
    if (options_.keepLog) log_.push_back(entry);
    if (listener_) listener_(entry);
    ++reports_;
    if (options_.faults.vanishAfterReports > 0 && reports_ == options_.faults.vanishAfterReports) {
        Vanish();
    }
}

bool VirtualMouse::Hung() const {
    // Once reports_ reaches the limit, every later call times out. TimeOut also records, so the
    // count keeps rising past the limit.
    return options_.faults.hangAfterReports > 0 && reports_ >= options_.faults.hangAfterReports;
}

HidResult VirtualMouse::TimeOut(VirtualExchange entry) {
    // The clock really sleeps for the configured timeout before the call reports Stopped with
    // ETIMEDOUT, so callers see the delay a silent device would cause.
    timeoutStarts_.push_back(clock_.NowMicros());
    clock_.SleepMicros(options_.timeoutMicros);
    entry.timedOut = true;
    Record(entry);
    return {HidFault::Stopped, ETIMEDOUT};
}

HidResult VirtualMouse::HandleSetFeature(int iface, const Report& report) {
    if (!Present()) return {HidFault::Unplugged, ENODEV};
    VirtualExchange entry{iface, false, report, {}, false};
    if (Hung()) return TimeOut(entry);
    // A refused command report changes nothing, like one the mouse never took.
    const bool refused =
        report[0] == kCommandId && ++commands_ == options_.faults.refuseCommandNumber;
    // commands_ is incremented only for command reports because of the &&, so a
    // refuseCommandNumber of 3 refuses the third command report. A refused report skips Accept and
    // changes no state.
    entry.accepted = !refused && Accept(iface, report);
    Record(entry);
    return entry.accepted ? kHidOk : HidResult{HidFault::Refused, EPIPE};
}

// With separate interfaces, commands are accepted only on interface 0 and data only on interface
// 1; otherwise any interface takes both. A data report with no memory write pending is accepted
// and has no effect.
bool VirtualMouse::Accept(int iface, const Report& r) {
    const bool split = options_.separateInterfaces;
    const bool commandInterface = !split || iface == 0;
    const bool dataInterface = !split || iface == 1;

    if (r[0] == kDataId) {
        if (!dataInterface) return false;
        if (pending_ == Pending::MemoryWrite) {
            // Each data report carries up to seven bytes after its ID. For example, a 10-byte
            // write takes 7 bytes and then 3, with addresses wrapping at 0x10000.
            const std::uint32_t n = std::min<std::uint32_t>(7, writeRemaining_);
            for (std::uint32_t i = 0; i < n; ++i) {
                memory_[(writeAddress_ + i) & 0xFFFF] = r[1 + i];
            }
            writeAddress_ += n;
            writeRemaining_ -= n;
            if (writeRemaining_ == 0) pending_ = Pending::None;
        }
        return true;
    }
    if (r[0] != kCommandId || !commandInterface) return false;
    if (options_.faults.refusedCommands.count(r[1]) != 0) return false;

    const auto section = [&](std::uint8_t s) -> std::span<std::uint8_t> {
        if (s == 0) return parameter_;
        if (s == 1) return profile_;
        return {};
    };
    // Big-endian address and length, which only commands 0x07 and 0x09 use.
    const std::uint32_t address = std::uint32_t{r[2]} << 8 | r[3];
    const std::uint32_t length = std::uint32_t{r[4]} << 8 | r[5];

    switch (r[1]) {
        // Writes at offset r[3]. The profile takes four bytes from r[4..7], while the parameter
        // section takes r[7] bytes (1-3) from r[4]. Bytes that would fall past the section's end
        // are dropped.
        case 0x05: {
            std::span<std::uint8_t> target = section(r[2]);
            if (target.empty()) return false;
            std::size_t count = 4;
            if (r[2] == 0) {
                count = r[7];
                if (count < 1 || count > 3) return false;
            }
            for (std::size_t i = 0; i < count && r[3] + i < target.size(); ++i) {
                target[r[3] + i] = r[4 + i];
            }
            pending_ = Pending::None;
            return true;
        }
        // Queues r[5] bytes of the section from offset r[3] for data-report fetches; any bytes
        // past the section's end stay zero.
        case 0x06: {
            std::span<std::uint8_t> source = section(r[2]);
            if (source.empty()) return false;
            outgoing_.assign(r[5], 0);
            for (std::size_t i = 0; i < outgoing_.size() && r[3] + i < source.size(); ++i) {
                outgoing_[i] = source[r[3] + i];
            }
            outgoingPos_ = 0;
            pending_ = Pending::Fetch;
            return true;
        }
        case 0x07:
            writeAddress_ = address;
            writeRemaining_ = length;
            // A zero length leaves nothing pending, so later data reports change nothing.
            pending_ = length > 0 ? Pending::MemoryWrite : Pending::None;
            return true;
        case 0x09:
            // Reads wrap at 0x10000: address 0xFFFE with length 4 reads 0xFFFE, 0xFFFF, 0 and 1.
            outgoing_.resize(length);
            for (std::uint32_t i = 0; i < length; ++i)
                outgoing_[i] = memory_[(address + i) & 0xFFFF];
            outgoingPos_ = 0;
            pending_ = Pending::Fetch;
            return true;
        case 0x0D: {
            // Without an explicit storageByte, layout A reports 0xC0 and every other layout 0x80.
            const std::uint8_t storage = options_.storageByte.value_or(
                options_.layout == Layout::A ? std::uint8_t{0xC0} : std::uint8_t{0x80});
            outgoing_ = {0, 0, storage, options_.chipType, 0, 0, 0};
            outgoingPos_ = 0;
            pending_ = Pending::Fetch;
            return true;
        }
        case 0x0E:
            // The mouse is absent until restartMicros have passed, and the generation bump kills
            // every open handle.
            restarting_ = true;
            backAtMicros_ = clock_.NowMicros() + options_.restartMicros;
            ++generation_;
            pending_ = Pending::None;
            return true;
        default:
            return false;
    }
}

// A data fetch on the data interface returns the next seven queued bytes, padded with zeros. For
// example, 10 queued bytes take two fetches, the second giving 3 bytes and 4 zeros, and that fetch
// ends the pending state. A fetch of any other report is recorded as not accepted.
HidResult VirtualMouse::HandleGetFeature(int iface, Report& report) {
    if (!Present()) return {HidFault::Unplugged, ENODEV};
    VirtualExchange entry{iface, true, report, {}, false};
    if (Hung()) return TimeOut(entry);
    ++fetches_;
    const bool dataInterface = !options_.separateInterfaces || iface == 1;
    const VirtualMouseFaults& faults = options_.faults;
    if (report[0] == kDataId && dataInterface) {
        Report reply{kDataId, 0, 0, 0, 0, 0, 0, 0};
        if (pending_ == Pending::Fetch) {
            for (std::size_t i = 0; i < 7; ++i) {
                const std::size_t at = outgoingPos_ + i;
                reply[1 + i] = at < outgoing_.size() ? outgoing_[at] : 0;
            }
            outgoingPos_ += 7;
            if (outgoingPos_ >= outgoing_.size()) pending_ = Pending::None;
        }
        if (faults.garbageReplies || fetches_ == faults.garbageFetchNumber) {
            for (std::size_t i = 0; i < reply.size(); ++i) {
                // noise_ persists across calls, so successive garbage replies differ; each byte
                // takes bits 16-23 of the next state.
                noise_ = noise_ * 1103515245u + 12345u;
                reply[i] = static_cast<std::uint8_t>(noise_ >> 16);
            }
            // Noise is no report at all: eight bytes that began with the data report's ID would
            // be a (wrong) answer, which nothing can tell from a right one.
            if (reply[0] == kDataId) reply[0] = static_cast<std::uint8_t>(~kDataId);
        }
        // A failed fetch still uses up its chunk, as a lost reply would.
        entry.accepted = !faults.failAllFetches && fetches_ != faults.failFetchNumber;
        // On failure the caller's buffer keeps the request unchanged.
        if (entry.accepted) {
            entry.reply = reply;
            report = reply;
        }
    }
    Record(entry);
    return entry.accepted ? kHidOk : HidResult{HidFault::Refused, EPIPE};
}

// --- Port ---

int VirtualHidPort::AddInterface(VirtualInterface iface, bool beforeMouse) {
    // IDs only count upward, so the path of a removed interface is not given to a later one.
    const int id = nextId_++;
    extras_.push_back({id, beforeMouse, std::move(iface)});
    return id;
}

void VirtualHidPort::RemoveInterface(int id) {
    std::erase_if(extras_, [id](const Extra& e) { return e.id == id; });
}

// Extras marked beforeMouse come first, then the mouse's interfaces while it is present, then the
// other extras, each group in the order it was added.
std::vector<std::string> VirtualHidPort::ListInterfaces() {
    std::vector<std::string> paths;
    for (const Extra& e : extras_) {
        if (e.beforeMouse) paths.push_back(kOtherPathPrefix + std::to_string(e.id));
    }
    if (mouse_ && mouse_->Present()) {
        for (int i = 0; i < mouse_->InterfaceCount(); ++i) {
            paths.push_back(kMousePathPrefix + std::to_string(i));
        }
    }
    for (const Extra& e : extras_) {
        if (!e.beforeMouse) paths.push_back(kOtherPathPrefix + std::to_string(e.id));
    }
    return paths;
}

std::unique_ptr<HidDevice> VirtualHidPort::Open(const std::string& path) {
    // Counts every attempt, including those that fail. ENOENT stays the error unless a branch
    // below changes it.
    ++opens_;
    // As a hidraw node: one that is not there is ENOENT, one that refuses this user EACCES.
    lastOpenError_ = ENOENT;
    const std::string_view p(path);
    // Accepts a suffix of one to six decimal digits only; anything else gives -1.
    const auto number = [&](std::string_view prefix) -> int {
        const std::string_view rest = p.substr(prefix.size());
        if (rest.empty() || rest.size() > 6) return -1;
        int n = 0;
        for (char c : rest) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    if (p.starts_with(kMousePathPrefix)) {
        const int i = number(kMousePathPrefix);
        // A mouse that is absent or restarting, or an index outside its interface count, opens as
        // a missing node.
        if (!mouse_ || !mouse_->Present() || i < 0 || i >= mouse_->InterfaceCount()) {
            return nullptr;
        }
        lastOpenError_ = 0;
        return std::make_unique<MouseInterface>(*mouse_, i, live_);
    }
    if (p.starts_with(kOtherPathPrefix)) {
        const int id = number(kOtherPathPrefix);
        for (const Extra& e : extras_) {
            if (e.id == id) {
                // Found but not openable gives EACCES, as a node that refuses this user would.
                if (!e.iface.openable) {
                    lastOpenError_ = EACCES;
                    return nullptr;
                }
                lastOpenError_ = 0;
                return std::make_unique<OtherInterface>(e.iface, live_);
            }
        }
    }
    return nullptr;
}

std::vector<HidInterfaceInfo> VirtualHidPort::Describe() {
    // Starts from the base rows, which rely on opening each path, then overrides names and, for
    // extras, the attributes and length from their definitions.
    std::vector<HidInterfaceInfo> rows = HidPort::Describe();
    for (HidInterfaceInfo& row : rows) {
        if (row.path.starts_with(kMousePathPrefix)) {
            row.name = "KELV731x virtual mouse";
            if (mouse_ && mouse_->InterfaceCount() > 1) {
                row.name += row.path.back() == '0' ? " (commands)" : " (data)";
            }
            continue;
        }
        for (const Extra& e : extras_) {
            if (row.path == kOtherPathPrefix + std::to_string(e.id)) {
                row.name = e.iface.name;
                // Unopenable interfaces still show what the system says about them.
                row.attributes = e.iface.attributes;
                row.featureReportLength = e.iface.featureReportLength;
            }
        }
    }
    return rows;
}

}  // namespace kelv::device
