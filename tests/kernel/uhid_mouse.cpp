// The guest side of the kernel test (run.sh): the mouse as the real kernel sees it, made with
// uhid and answered by the project's own VirtualMouse, and two helpers.
//
//   kelv_uhid_mouse serve --control=FIFO --ack=FIFO --state=FILE [SHAPE]
//       Creates the interfaces and answers their feature reports until "quit" arrives on the
//       control FIFO, then saves the mouse (in the file format of --virtual-mouse=FILE) to FILE.
//       Each control line is acknowledged by one line on the ack FIFO, "ok" or "error: ...";
//       "ok" also tells that the interfaces are up after the start.
//         unplug     the mouse's interfaces leave the bus
//         plug       they leave if present and come back (a replug; it also ends a hang)
//         vanish N   after N more reports the mouse leaves and stays away
//         hang N     after N more reports the mouse answers nothing
//         disarm     a vanish or hang that has not struck yet never will
//         quit
//       The restart command (0x0E) takes the mouse off the bus and brings it back as the real
//       one does. Decoys stay throughout.
//   kelv_uhid_mouse fixture DIR [SHAPE]
//       The same interfaces as a sysfs and /dev tree under DIR (for --sysfs-root and --dev-root)
//       whose nodes nobody but root may open.
//   kelv_uhid_mouse probe
//       What uhid and hidraw do when a request is not answered and when a device leaves, one
//       line each, on a device of its own.
//   kelv_uhid_mouse run-as UID GID PROGRAM [ARGS...]
//       PROGRAM as another user, without supplementary groups.
//
// SHAPE is --layout=A|B|C, --split (command and data interfaces), --boot (the mouse as a
// composite device: a boot-mouse interface, the vendor one, and a vendor interface of 16-byte
// feature reports) and --decoys (the interfaces kelvctl --virtual-decoys puts
// beside the mouse, in its order).
#include <fcntl.h>
#include <grp.h>
#include <linux/hidraw.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/device_link.h"
#include "device/virtual_mouse.h"
#include "resources/bundle.h"
#include "tests/device/descriptor_fixtures.h"

namespace {

namespace fs = std::filesystem;
using kelv::device::Report;
using Clock = std::chrono::steady_clock;

constexpr auto kReadyDeadline = std::chrono::seconds(10);
// A USB device finishes its last transfer before it leaves the bus; uhid, whose reply can still
// be on its way to the reader, needs the same grace or the reader sees EIO for an answer.
constexpr auto kLastReplyGrace = std::chrono::milliseconds(50);

// Boot-protocol mouse: three buttons and relative X and Y in three bytes; no feature report.
const std::vector<std::uint8_t> kBootMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
    0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15,
    0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0, 0xC0,
};

// The mouse's vendor collection (feature reports 0x40 and 0x41) with `dataBytes` bytes after
// the report ID instead of 7.
std::vector<std::uint8_t> VendorCollection(std::uint8_t dataBytes) {
    return {0x06, 0x00, 0xFF, 0x09, 0x01,      0xA1,      0x01,        // vendor page, Application
            0x85, 0x40, 0x09, 0x02, 0x15,      0x00,      0x26, 0xFF,  // ID 0x40, bytes 0..255
            0x00, 0x75, 0x08, 0x95, dataBytes, 0xB1,      0x02,        // Feature
            0x85, 0x41, 0x09, 0x03, 0x95,      dataBytes, 0xB1,        // ID 0x41, Feature
            0x02, 0xC0};
}

// Mouse: the vendor interface(s) VirtualMouse answers. Companion: another interface of the
// mouse, which leaves and comes back with it and refuses feature reports. Decoy: a device of
// its own, which takes every report as the in-process decoys do.
enum class Role { Mouse, Companion, Decoy };

struct Node {
    Role role;
    int iface = 0;  // the VirtualMouse interface of a Role::Mouse node
    std::string name;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::vector<std::uint8_t> descriptor;
    int fd = -1;
    bool up = false;
};

struct Shape {
    kelv::device::Layout layout = kelv::device::Layout::A;
    bool split = false;
    bool boot = false;
    bool decoys = false;
};

// Takes the SHAPE options; false with `error` for anything else.
bool TakeShape(std::string_view arg, Shape& shape, std::string& error) {
    if (arg == "--layout=A" || arg == "--layout=B" || arg == "--layout=C") {
        shape.layout = arg.back() == 'A'   ? kelv::device::Layout::A
                       : arg.back() == 'B' ? kelv::device::Layout::B
                                           : kelv::device::Layout::C;
    } else if (arg == "--split") {
        shape.split = true;
    } else if (arg == "--boot") {
        shape.boot = true;
    } else if (arg == "--decoys") {
        shape.decoys = true;
    } else {
        error = "unknown option '" + std::string(arg) + "'";
        return false;
    }
    return true;
}

// The interfaces in the order they are listed: as kelvctl's in-process mouse orders them.
std::vector<Node> NodesOf(const Shape& shape, kelv::device::DeviceIds ids) {
    namespace t = kelv::device::testing;
    const std::string mouse = "KELV731x virtual mouse";
    std::vector<Node> nodes;
    if (shape.decoys) {
        nodes.push_back({Role::Decoy, 0, "USB Keyboard", 0x046D, 0xC31C, t::kBootKeyboard});
        nodes.push_back(
            {Role::Decoy, 0, "Mouse pointer collection", ids.vendorId, ids.productId, kBootMouse});
    }
    if (shape.boot) {
        nodes.push_back(
            {Role::Companion, 0, mouse + " (pointer)", ids.vendorId, ids.productId, kBootMouse});
    }
    for (int i = 0; i < (shape.split ? 2 : 1); ++i) {
        const std::string suffix = !shape.split ? "" : i == 0 ? " (commands)" : " (data)";
        nodes.push_back({Role::Mouse, i, mouse + suffix, ids.vendorId, ids.productId,
                         t::kVendorCommandCollection});
    }
    if (shape.boot) {
        nodes.push_back({Role::Companion, 0, mouse + " (16-byte reports)", ids.vendorId,
                         ids.productId, VendorCollection(15)});
    }
    if (shape.decoys) {
        nodes.push_back({Role::Decoy, 0, "Mouse vendor collection (64-byte reports)", ids.vendorId,
                         ids.productId, VendorCollection(63)});
        nodes.push_back({Role::Decoy, 0, "Other product, same maker", ids.vendorId,
                         static_cast<std::uint16_t>(ids.productId + 1),
                         t::kVendorCommandCollection});
    }
    return nodes;
}

std::string PhysTag(std::size_t index) {
    return "kelv-uhid/" + std::to_string(index);
}

bool WriteEvent(int fd, const uhid_event& event) {
    ssize_t n;
    do {
        n = ::write(fd, &event, sizeof event);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof event);
}

bool Create(const Node& node, const std::string& phys) {
    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& req = event.u.create2;
    std::snprintf(reinterpret_cast<char*>(req.name), sizeof req.name, "%s", node.name.c_str());
    std::snprintf(reinterpret_cast<char*>(req.phys), sizeof req.phys, "%s", phys.c_str());
    if (node.descriptor.size() > sizeof req.rd_data) return false;
    std::memcpy(req.rd_data, node.descriptor.data(), node.descriptor.size());
    req.rd_size = static_cast<std::uint16_t>(node.descriptor.size());
    req.bus = BUS_USB;
    req.vendor = node.vendor;
    req.product = node.product;
    return WriteEvent(node.fd, event);
}

bool Destroy(int fd) {
    uhid_event event{};
    event.type = UHID_DESTROY;
    return WriteEvent(fd, event);
}

std::string ReadSmallFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The /dev node of the device created with `phys` once hidraw and devtmpfs have made it; the
// device is added by a kernel worker after UHID_CREATE2 returns.
std::optional<std::string> WaitForNode(const std::string& phys) {
    const auto deadline = Clock::now() + kReadyDeadline;
    const std::string wanted = "HID_PHYS=" + phys + "\n";
    while (Clock::now() < deadline) {
        std::error_code ec;
        for (fs::directory_iterator it("/sys/class/hidraw", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (ReadSmallFile(it->path() / "device" / "uevent").find(wanted) == std::string::npos)
                continue;
            const std::string dev = "/dev/" + it->path().filename().string();
            if (::access(dev.c_str(), F_OK) == 0) return dev;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

std::string ErrnoName(int error) {
    switch (error) {
        case 0:
            return "no error";
        case EIO:
            return "EIO";
        case ENODEV:
            return "ENODEV";
        case ENOENT:
            return "ENOENT";
        case ETIMEDOUT:
            return "ETIMEDOUT";
        case EPIPE:
            return "EPIPE";
        case EINTR:
            return "EINTR";
        default:
            return "errno " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

// --- serve ---

class Emulator {
  public:
    Emulator(std::vector<Node> nodes, kelv::device::VirtualMouseOptions options)
        : nodes_(std::move(nodes)),
          mouse_(clock_, kelv::res::Get("KELV731xData"), std::move(options)),
          generation_(mouse_.Generation()) {}

    int Run(int control, int ack, const std::string& statePath);

  private:
    enum class Leave { None, Vanish, Restart };

    bool OpenAll(std::string& error);
    bool BringUp(std::size_t node, std::string& error);
    bool BringMouse(std::string& error);
    void TakeOff();  // the mouse's interfaces leave
    void Answerer();
    void Serve(Node& node, const uhid_event& event);
    void Reply(const Node& node, std::uint32_t id, bool get, bool ok, const Report& report);
    std::string Handle(const std::string& line);
    void Departure();

    std::vector<Node> nodes_;
    kelv::device::SystemClock clock_;
    std::mutex lock_;  // everything below, and `up` of the nodes
    kelv::device::VirtualMouse mouse_;
    std::uint64_t generation_;
    bool hung_ = false;
    Leave leave_ = Leave::None;
    int vanishAt_ = 0;  // report counts at which the fault strikes; 0 = none
    int hangAt_ = 0;
    Clock::time_point lastReply_{};
    int wakeMain_ = -1;  // eventfds
    int stopAnswerer_ = -1;
};

bool Emulator::OpenAll(std::string& error) {
    for (Node& node : nodes_) {
        node.fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        if (node.fd < 0) {
            error = std::string("/dev/uhid: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool Emulator::BringUp(std::size_t i, std::string& error) {
    Node& node = nodes_[i];
    if (!Create(node, PhysTag(i))) {
        error = node.name + ": UHID_CREATE2 failed: " + std::strerror(errno);
        return false;
    }
    {
        std::lock_guard guard(lock_);
        node.up = true;
    }
    if (!WaitForNode(PhysTag(i))) {
        error = node.name + ": no hidraw node appeared";
        return false;
    }
    return true;
}

// One at a time, so that the hidraw numbers follow the listing order.
bool Emulator::BringMouse(std::string& error) {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].role != Role::Decoy && !BringUp(i, error)) return false;
    }
    return true;
}

void Emulator::TakeOff() {
    // All at once: hidraw holds one lock across all its devices for the whole of a request, and
    // removing a device takes it, so a request left waiting on one node holds up the removal of
    // every other node until it times out; the removal of its own node fails it at once.
    std::vector<std::thread> removals;
    for (Node& node : nodes_) {
        if (node.role == Role::Decoy) continue;
        std::lock_guard guard(lock_);
        if (!node.up) continue;
        node.up = false;
        removals.emplace_back([&node] {
            if (!Destroy(node.fd))
                std::fprintf(stderr, "%s: UHID_DESTROY failed\n", node.name.c_str());
        });
    }
    for (std::thread& removal : removals) removal.join();
}

void Emulator::Reply(const Node& node, std::uint32_t id, bool get, bool ok, const Report& report) {
    uhid_event event{};
    if (get) {
        event.type = UHID_GET_REPORT_REPLY;
        event.u.get_report_reply.id = id;
        event.u.get_report_reply.err = ok ? 0 : EIO;
        event.u.get_report_reply.size = ok ? static_cast<std::uint16_t>(report.size()) : 0;
        std::memcpy(event.u.get_report_reply.data, report.data(), report.size());
    } else {
        event.type = UHID_SET_REPORT_REPLY;
        event.u.set_report_reply.id = id;
        event.u.set_report_reply.err = ok ? 0 : EIO;
    }
    if (!WriteEvent(node.fd, event))
        std::fprintf(stderr, "%s: a reply failed\n", node.name.c_str());
}

void Emulator::Serve(Node& node, const uhid_event& event) {
    const bool get = event.type == UHID_GET_REPORT;
    if (!get && event.type != UHID_SET_REPORT) return;  // start, open, output: nothing to say
    const std::uint32_t id = get ? event.u.get_report.id : event.u.set_report.id;
    const std::uint8_t rnum = get ? event.u.get_report.rnum : event.u.set_report.rnum;
    const std::uint8_t rtype = get ? event.u.get_report.rtype : event.u.set_report.rtype;
    Report report{};
    report[0] = rnum;
    // What hidraw passes on is the whole report, ID first; anything else is refused.
    bool wellFormed = rtype == UHID_FEATURE_REPORT;
    if (!get) {
        wellFormed = wellFormed && event.u.set_report.size == report.size() &&
                     event.u.set_report.data[0] == rnum;
        if (wellFormed) std::memcpy(report.data(), event.u.set_report.data, report.size());
    }

    std::unique_lock guard(lock_);
    if (!node.up) return;
    if (node.role == Role::Decoy) {
        // Like the in-process decoys: everything is taken, fetches answer zeros.
        guard.unlock();
        Reply(node, id, get, true, report);
        return;
    }
    if (node.role == Role::Companion) {
        guard.unlock();
        Reply(node, id, get, false, report);
        return;
    }
    if (hung_ || leave_ != Leave::None) return;  // left waiting, as on a mouse gone or hung
    const bool ok = wellFormed && (get ? mouse_.HandleGetFeature(node.iface, report)
                                       : mouse_.HandleSetFeature(node.iface, report));
    Reply(node, id, get, ok, report);
    lastReply_ = Clock::now();
    const int count = mouse_.ReportCount();
    if (mouse_.Generation() != generation_) {
        leave_ = Leave::Restart;
    } else if (vanishAt_ > 0 && count >= vanishAt_) {
        leave_ = Leave::Vanish;
        vanishAt_ = 0;
    } else if (hangAt_ > 0 && count >= hangAt_) {
        hung_ = true;
        hangAt_ = 0;
    }
    if (leave_ != Leave::None) {
        const std::uint64_t one = 1;
        if (::write(wakeMain_, &one, sizeof one) < 0) std::perror("eventfd");
    }
}

void Emulator::Answerer() {
    std::vector<pollfd> fds;
    for (const Node& node : nodes_) fds.push_back({node.fd, POLLIN, 0});
    fds.push_back({stopAnswerer_, POLLIN, 0});
    while (true) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("poll");
            return;
        }
        if (fds.back().revents != 0) return;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) continue;
            uhid_event event{};
            const ssize_t n = ::read(nodes_[i].fd, &event, sizeof event);
            if (n < static_cast<ssize_t>(sizeof event.type)) continue;
            Serve(nodes_[i], event);
        }
    }
}

// The mouse left during a request (vanish or restart): it finishes its last reply first.
void Emulator::Departure() {
    Leave leave;
    Clock::time_point last;
    {
        std::lock_guard guard(lock_);
        leave = leave_;
        last = lastReply_;
    }
    if (leave == Leave::None) return;
    std::this_thread::sleep_until(last + kLastReplyGrace);
    TakeOff();
    if (leave == Leave::Restart) {
        while (true) {
            {
                std::lock_guard guard(lock_);
                if (mouse_.Present()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string error;
        if (!BringMouse(error)) std::fprintf(stderr, "restart: %s\n", error.c_str());
    }
    std::lock_guard guard(lock_);
    generation_ = mouse_.Generation();
    leave_ = Leave::None;
}

std::optional<int> Count(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 1)
        return std::nullopt;
    return n;
}

std::string Emulator::Handle(const std::string& line) {
    std::string error;
    if (line == "unplug") {
        TakeOff();
        return "ok";
    }
    if (line == "plug") {
        TakeOff();
        {
            std::lock_guard guard(lock_);
            hung_ = false;
        }
        return BringMouse(error) ? "ok" : "error: " + error;
    }
    if (line == "disarm") {
        std::lock_guard guard(lock_);
        vanishAt_ = hangAt_ = 0;
        return "ok";
    }
    for (const std::string_view fault : {"vanish ", "hang "}) {
        if (!line.starts_with(fault)) continue;
        const std::optional<int> n = Count(std::string_view(line).substr(fault.size()));
        if (!n) return "error: '" + line + "' needs a count of 1 or more";
        std::lock_guard guard(lock_);
        (fault == "hang " ? hangAt_ : vanishAt_) = mouse_.ReportCount() + *n;
        return "ok";
    }
    return "error: unknown control line '" + line + "'";
}

int Emulator::Run(int control, int ack, const std::string& statePath) {
    const auto answer = [&](const std::string& text) {
        const std::string line = text + "\n";
        if (::write(ack, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::perror("ack");
    };
    std::string error;
    wakeMain_ = ::eventfd(0, EFD_CLOEXEC);
    stopAnswerer_ = ::eventfd(0, EFD_CLOEXEC);
    if (wakeMain_ < 0 || stopAnswerer_ < 0 || !OpenAll(error)) {
        answer("error: " + (error.empty() ? std::string(std::strerror(errno)) : error));
        return 1;
    }
    std::thread answerer([this] { Answerer(); });
    const auto stop = [&] {
        TakeOff();
        for (Node& node : nodes_) {
            if (node.up) Destroy(node.fd);
            node.up = false;
        }
        const std::uint64_t one = 1;
        if (::write(stopAnswerer_, &one, sizeof one) < 0) std::perror("eventfd");
        answerer.join();
        for (const Node& node : nodes_) ::close(node.fd);
    };
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!BringUp(i, error)) {
            answer("error: " + error);
            stop();
            return 1;
        }
    }
    answer("ok");

    std::string pending;
    int status = 0;
    while (true) {
        pollfd fds[] = {{control, POLLIN, 0}, {wakeMain_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("poll: ") + std::strerror(errno);
            status = 1;
            break;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            if (::read(wakeMain_, &count, sizeof count) < 0) std::perror("eventfd");
            Departure();
        }
        if ((fds[0].revents & POLLIN) == 0) continue;
        char buffer[256];
        const ssize_t n = ::read(control, buffer, sizeof buffer);
        if (n <= 0) continue;
        pending.append(buffer, static_cast<std::size_t>(n));
        if (pending.size() > 4096) {
            answer("error: control line too long");
            pending.clear();
        }
        bool quit = false;
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") {
                quit = true;
                break;
            }
            answer(Handle(line));
        }
        if (quit) break;
    }

    {
        std::lock_guard guard(lock_);
        if (!kelv::device::SaveVirtualMouse(mouse_, statePath, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        }
    }
    stop();
    answer(status == 0 ? "ok" : "error: " + error);
    return status;
}

int Serve(const std::vector<std::string_view>& args) {
    Shape shape;
    std::string control, ack, state, error;
    for (const std::string_view arg : args) {
        if (arg.starts_with("--control=")) {
            control = arg.substr(10);
        } else if (arg.starts_with("--ack=")) {
            ack = arg.substr(6);
        } else if (arg.starts_with("--state=")) {
            state = arg.substr(8);
        } else if (!TakeShape(arg, shape, error)) {
            std::fprintf(stderr, "kelv_uhid_mouse: %s\n", error.c_str());
            return 1;
        }
    }
    if (control.empty() || ack.empty() || state.empty()) {
        std::fprintf(stderr, "kelv_uhid_mouse: serve needs --control, --ack and --state\n");
        return 1;
    }
    // Read and written both ways, so that neither end ever sees the other close.
    const int controlFd = ::open(control.c_str(), O_RDWR | O_CLOEXEC);
    const int ackFd = ::open(ack.c_str(), O_RDWR | O_CLOEXEC);
    if (controlFd < 0 || ackFd < 0) {
        std::fprintf(stderr, "kelv_uhid_mouse: cannot open the control FIFOs: %s\n",
                     std::strerror(errno));
        return 1;
    }
    kelv::device::VirtualMouseOptions options;
    options.layout = shape.layout;
    options.separateInterfaces = shape.split;
    options.keepLog = false;
    const auto image = kelv::res::Get("KELV731xData");
    Emulator emulator(NodesOf(shape, kelv::device::DeviceIdsFromImage(image)), options);
    return emulator.Run(controlFd, ackFd, state);
}

// --- fixture ---

int Fixture(const std::vector<std::string_view>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "kelv_uhid_mouse: fixture needs a folder\n");
        return 1;
    }
    Shape shape;
    std::string error;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!TakeShape(args[i], shape, error)) {
            std::fprintf(stderr, "kelv_uhid_mouse: %s\n", error.c_str());
            return 1;
        }
    }
    const fs::path root(args[0]);
    const auto ids = kelv::device::DeviceIdsFromImage(kelv::res::Get("KELV731xData"));
    const std::vector<Node> nodes = NodesOf(shape, ids);
    std::error_code ec;
    for (std::size_t i = 0; i < nodes.size() && !ec; ++i) {
        const std::string name = "hidraw" + std::to_string(i);
        const fs::path device = root / "sys" / "class" / "hidraw" / name / "device";
        fs::create_directories(device, ec);
        fs::create_directories(root / "dev", ec);
        if (ec) break;
        char id[40];
        std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X\n", nodes[i].vendor, nodes[i].product);
        std::ofstream(device / "uevent") << id << "HID_NAME=" << nodes[i].name << "\n"
                                         << "HID_PHYS=" << PhysTag(i) << "\n";
        std::ofstream(device / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(nodes[i].descriptor.data()),
                   static_cast<std::streamsize>(nodes[i].descriptor.size()));
        const fs::path node = root / "dev" / name;
        std::ofstream{node};
        fs::permissions(node, fs::perms::none, ec);
    }
    if (ec) {
        std::fprintf(stderr, "kelv_uhid_mouse: %s: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}

// --- probe ---

struct Outcome {
    int error = 0;
    double seconds = 0;
};

// A feature fetch on `fd` from another thread, as a program would make it.
class Fetch {
  public:
    explicit Fetch(int fd)
        : thread_([this, fd] {
              Report report{0x41};
              const auto start = Clock::now();
              const int got = ::ioctl(fd, HIDIOCGFEATURE(report.size()), report.data());
              outcome_.error = got < 0 ? errno : 0;
              outcome_.seconds = std::chrono::duration<double>(Clock::now() - start).count();
          }) {}
    Outcome Result() {
        thread_.join();
        return outcome_;
    }

  private:
    Outcome outcome_;
    std::thread thread_;
};

// The id of the next feature request the device gets; nullopt when none comes in time.
std::optional<std::uint32_t> NextRequest(int uhid) {
    const auto deadline = Clock::now() + kReadyDeadline;
    while (Clock::now() < deadline) {
        pollfd fd{uhid, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0) continue;
        uhid_event event{};
        if (::read(uhid, &event, sizeof event) < static_cast<ssize_t>(sizeof event.type)) continue;
        if (event.type == UHID_GET_REPORT) return std::uint32_t{event.u.get_report.id};
    }
    return std::nullopt;
}

int Probe() {
    const int uhid = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (uhid < 0) {
        std::printf("probe: /dev/uhid: %s\n", std::strerror(errno));
        return 1;
    }
    Node node{Role::Decoy, 0,      "kelv probe",
              0x1209,      0x0001, kelv::device::testing::kVendorCommandCollection};
    node.fd = uhid;
    const auto open = [&](std::string& path) {
        if (!Create(node, "kelv-probe")) return -1;
        const auto found = WaitForNode("kelv-probe");
        if (!found) return -1;
        path = *found;
        return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    };
    std::string path;
    int fd = open(path);
    if (fd < 0) {
        std::printf("probe: the probe device did not come up\n");
        return 1;
    }
    {
        // Another device, removed while the request waits.
        Node other = node;
        other.fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
        const bool otherUp = other.fd >= 0 && Create(other, "kelv-probe-other") &&
                             WaitForNode("kelv-probe-other").has_value();
        Fetch fetch(fd);
        const bool asked = NextRequest(uhid).has_value();
        const auto start = Clock::now();
        const bool removed = otherUp && Destroy(other.fd);
        const double removal = std::chrono::duration<double>(Clock::now() - start).count();
        const Outcome o = fetch.Result();
        std::printf("uhid: a feature request left unanswered fails after %.1f s with %s%s\n",
                    o.seconds, ErrnoName(o.error).c_str(), asked ? "" : " (never reached uhid)");
        if (removed) {
            std::printf("hidraw: removing another device while that request waits takes %.1f s\n",
                        removal);
        }
        if (other.fd >= 0) ::close(other.fd);
    }
    {
        Fetch fetch(fd);
        const bool asked = NextRequest(uhid).has_value();
        Destroy(uhid);
        const Outcome o = fetch.Result();
        std::printf("uhid: a request waiting when its device is destroyed fails with %s%s\n",
                    ErrnoName(o.error).c_str(), asked ? "" : " (never reached uhid)");
    }
    {
        Report report{0x41};
        const int got = ::ioctl(fd, HIDIOCGFEATURE(report.size()), report.data());
        std::printf("hidraw: a request on a node left open after its device left fails with %s\n",
                    ErrnoName(got < 0 ? errno : 0).c_str());
        const int again = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        std::printf("hidraw: opening the node of a device that left fails with %s\n",
                    ErrnoName(again < 0 ? errno : 0).c_str());
        if (again >= 0) ::close(again);
    }
    ::close(fd);
    fd = open(path);
    if (fd >= 0) {
        Fetch fetch(fd);
        const std::optional<std::uint32_t> id = NextRequest(uhid);
        if (id) {
            Report reply{0x41, 1, 2, 3, 4, 5, 6, 7};
            uhid_event event{};
            event.type = UHID_GET_REPORT_REPLY;
            event.u.get_report_reply.id = *id;
            event.u.get_report_reply.size = static_cast<std::uint16_t>(reply.size());
            std::memcpy(event.u.get_report_reply.data, reply.data(), reply.size());
            WriteEvent(uhid, event);
        }
        Destroy(uhid);
        const Outcome o = fetch.Result();
        std::printf(
            "uhid: a reply written just before its device is destroyed reaches the "
            "reader as %s\n",
            o.error == 0 ? "the answer" : ErrnoName(o.error).c_str());
        ::close(fd);
    }
    ::close(uhid);
    return 0;
}

// --- run-as ---

int RunAs(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "kelv_uhid_mouse: run-as needs UID GID PROGRAM\n");
        return 1;
    }
    const auto number = [](std::string_view text) -> std::optional<unsigned> {
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return n;
    };
    const auto uid = number(argv[2]);
    const auto gid = number(argv[3]);
    if (!uid || !gid) {
        std::fprintf(stderr, "kelv_uhid_mouse: run-as takes numeric ids\n");
        return 1;
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(*gid) != 0 || ::setuid(*uid) != 0) {
        std::fprintf(stderr, "kelv_uhid_mouse: run-as: %s\n", std::strerror(errno));
        return 1;
    }
    ::execv(argv[4], argv + 4);
    std::fprintf(stderr, "kelv_uhid_mouse: run-as: %s: %s\n", argv[4], std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    std::vector<std::string_view> args(argv + std::min(argc, 2), argv + argc);
    if (mode == "serve") return Serve(args);
    if (mode == "fixture") return Fixture(args);
    if (mode == "probe") return Probe();
    if (mode == "run-as") return RunAs(argc, argv);
    std::fprintf(stderr,
                 "usage: kelv_uhid_mouse serve|fixture|probe|run-as ... (see the source)\n");
    return 1;
}
