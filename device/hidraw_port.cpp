#include "device/hidraw_port.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

#include "device/report_descriptor.h"
#include "io/file_io.h"

namespace kelv::device {

namespace fs = std::filesystem;

namespace {

class RealSyscalls : public HidrawSyscalls {
  public:
    int Open(const std::string& path, int flags) override { return ::open(path.c_str(), flags); }
    int Close(int fd) override { return ::close(fd); }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        return ::ioctl(fd, request, argument);
    }
};

// The kernel's attributes are one page at most (a report descriptor 4096 bytes); anything
// else under a sysfs root (a pipe, a link to a device, a huge file) reads as absent.
constexpr std::size_t kMaxAttribute = 4096;

// A missing attribute is not a problem (a device without bcdDevice); `problem` gets the first
// one that is there and cannot be taken.
std::string ReadSmallFile(const fs::path& path, std::string* problem = nullptr) {
    const io::ReadFileResult read = io::ReadFile(path, kMaxAttribute + 1);
    std::string why = read.ok ? "" : read.error;
    if (read.ok && read.bytes.size() > kMaxAttribute)
        why = path.string() + ": larger than " + std::to_string(kMaxAttribute) + " bytes";
    if (!why.empty()) {
        if (problem && problem->empty() && read.errorNumber != ENOENT) *problem = why;
        return {};
    }
    return {read.bytes.begin(), read.bytes.end()};
}

struct Uevent {
    bool hasId = false;
    unsigned bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::string name;
};

Uevent ParseUevent(const std::string& text) {
    Uevent event;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("HID_ID=", 0) == 0) {
            unsigned bus = 0;
            unsigned short vendor = 0;
            unsigned short product = 0;
            // Vendor and product are 32-bit fields in the text; %hx keeps their low 16 bits.
            if (std::sscanf(line.c_str() + 7, "%x:%hx:%hx", &bus, &vendor, &product) == 3) {
                event.hasId = true;
                event.bus = bus;
                event.vendor = vendor;
                event.product = product;
            }
        } else if (line.rfind("HID_NAME=", 0) == 0) {
            event.name = line.substr(9);
        }
    }
    return event;
}

// hidrawN -> N, for numeric order; other names sort after.
long NodeNumber(const std::string& name) {
    if (name.rfind("hidraw", 0) != 0 || name.size() == 6) return -1;
    long n = 0;
    for (char c : name.substr(6)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
        if (n > 1000000) return -1;
    }
    return n;
}

// bcdDevice of the USB device the HID device hangs off (two levels up in sysfs); 0 if none.
std::uint16_t ReleaseFromSysfs(const fs::path& hidDeviceLink, std::string* problem = nullptr) {
    std::error_code ec;
    fs::path dir = fs::canonical(hidDeviceLink, ec);
    if (ec) return 0;
    for (int up = 0; up < 3 && dir.has_parent_path() && dir != dir.root_path(); ++up) {
        dir = dir.parent_path();
        std::string why;
        const std::string text = ReadSmallFile(dir / "bcdDevice", &why);
        if (!why.empty()) {
            if (problem && problem->empty()) *problem = why;
            return 0;
        }
        if (!text.empty()) {
            unsigned value = 0;
            if (std::sscanf(text.c_str(), "%x", &value) == 1 && value <= 0xFFFF) {
                return static_cast<std::uint16_t>(value);
            }
            return 0;
        }
    }
    return 0;
}

std::uint16_t FeatureLengthFromSysfs(const fs::path& hidDeviceLink,
                                     std::string* problem = nullptr) {
    const std::string bytes = ReadSmallFile(hidDeviceLink / "report_descriptor", problem);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return FeatureReportByteLength({data, bytes.size()});
}

// Repeats a call the kernel interrupted; -1 with errno otherwise.
int IoctlRetrying(HidrawSyscalls& sys, int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = sys.Ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// The feature-report calls of one node, made on a thread of their own. What the thread uses is
// shared with it, so that a call given up may finish in the kernel after the device is gone;
// the last of the two to let go closes the node.
class Worker {
  public:
    // Throws std::system_error when no thread can be made; the node then stays the caller's.
    Worker(HidrawSyscalls& sys, int fd) : state_(std::make_shared<State>(sys, fd)) {
        thread_ = std::thread([state = state_] { Run(*state); });
        state_->ownsNode = true;
    }
    ~Worker() {
        bool busy;
        {
            std::lock_guard lock(state_->mutex);
            state_->stop = true;
            busy = state_->pending;
        }
        state_->wake.notify_one();
        // A call still in the kernel is not waited for: the thread ends after it.
        if (busy) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    struct Outcome {
        int result = -1;
        int error = 0;
        bool abandoned = false;
    };

    // Hands the call to the thread and pumps until it returns or `abandoned` is set.
    Outcome Call(unsigned long request, Report& buffer, const std::function<void()>& pump,
                 const std::atomic<bool>& abandoned) {
        std::unique_lock lock(state_->mutex);
        state_->request = request;
        state_->buffer = buffer;
        state_->pending = true;
        state_->wake.notify_one();
        while (state_->pending) {
            if (state_->done.wait_for(lock, kPumpInterval, [&] { return !state_->pending; })) break;
            lock.unlock();
            pump();
            lock.lock();
            if (abandoned && state_->pending) return {-1, 0, true};
        }
        buffer = state_->buffer;
        return {state_->result, state_->error, false};
    }

  private:
    // Often enough for a busy animation; a call that the device answers at once pumps nothing.
    static constexpr std::chrono::milliseconds kPumpInterval{10};

    struct State {
        State(HidrawSyscalls& s, int f) : sys(s), fd(f) {}
        ~State() {
            if (ownsNode) sys.Close(fd);
        }
        HidrawSyscalls& sys;
        const int fd;
        bool ownsNode = false;
        std::mutex mutex;
        std::condition_variable wake;  // a call to make, or the end
        std::condition_variable done;  // the call returned
        bool pending = false;
        bool stop = false;
        unsigned long request = 0;
        Report buffer{};
        int result = -1;
        int error = 0;
    };

    static void Run(State& state) {
        std::unique_lock lock(state.mutex);
        for (;;) {
            state.wake.wait(lock, [&] { return state.pending || state.stop; });
            if (!state.pending) return;
            const unsigned long request = state.request;
            Report buffer = state.buffer;
            lock.unlock();
            const int result = IoctlRetrying(state.sys, state.fd, request, buffer.data());
            const int error = result < 0 ? errno : 0;
            lock.lock();
            state.buffer = buffer;
            state.result = result;
            state.error = error;
            state.pending = false;
            state.done.notify_one();
        }
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

class HidrawDevice : public HidDevice {
  public:
    HidrawDevice(HidrawSyscalls& sys, Clock& clock, int fd, fs::path sysfsDevice)
        : sys_(sys), clock_(clock), fd_(fd), sysfsDevice_(std::move(sysfsDevice)) {}
    ~HidrawDevice() override {
        // With a worker the node is its to close, after any call still in the kernel.
        if (worker_) {
            worker_.reset();
        } else {
            sys_.Close(fd_);
        }
    }
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    bool GetAttributes(HidAttributes& out) override {
        hidraw_devinfo info{};
        if (IoctlRetrying(sys_, fd_, HIDIOCGRAWINFO, &info) < 0) return false;
        out.vendorId = static_cast<std::uint16_t>(info.vendor);
        out.productId = static_cast<std::uint16_t>(info.product);
        out.release = ReleaseFromSysfs(sysfsDevice_);
        return true;
    }

    bool GetFeatureReportLength(std::uint16_t& out) override {
        out = FeatureLengthFromSysfs(sysfsDevice_);
        return out != 0;
    }

    HidResult SetFeature(const Report& report) override {
        Report buffer = report;
        int sent = 0;
        if (const HidResult failed = Call(HIDIOCSFEATURE(kReportLength), buffer, sent); !failed)
            return failed;
        return sent == static_cast<int>(kReportLength) ? kHidOk : HidResult{HidFault::Refused, 0};
    }

    HidResult GetFeature(Report& report) override {
        Report buffer = report;
        int got = 0;
        if (const HidResult failed = Call(HIDIOCGFEATURE(kReportLength), buffer, got); !failed)
            return failed;
        // The kernel says how much the device sent: a report of another length is not the one
        // asked for.
        if (got != static_cast<int>(kReportLength)) return {HidFault::Noise, 0};
        report = buffer;
        return kHidOk;
    }

    void SetPump(std::function<void()> pump) override { pump_ = std::move(pump); }
    void Abandon() override { abandoned_ = true; }

  private:
    // One feature-report ioctl; `count` is what it returned.
    HidResult Call(unsigned long request, Report& buffer, int& count) {
        if (abandoned_) return {HidFault::Abandoned, 0};
        const std::uint64_t start = clock_.NowMicros();
        int error = 0;
        if (pump_ && !worker_ && !noWorker_) {
            try {
                worker_ = std::make_unique<Worker>(sys_, fd_);
            } catch (const std::system_error&) {
                noWorker_ = true;  // the calls block the caller, as they would without a pump
            }
        }
        if (worker_) {
            const Worker::Outcome outcome = worker_->Call(request, buffer, pump_, abandoned_);
            if (outcome.abandoned) return {HidFault::Abandoned, 0};
            count = outcome.result;
            error = outcome.error;
        } else {
            count = IoctlRetrying(sys_, fd_, request, buffer.data());
            if (count < 0) error = errno;
        }
        if (count >= 0) return kHidOk;
        const HidResult result = ClassifyHidrawError(error, clock_.NowMicros() - start);
        if (result.fault == HidFault::Refused && error == EIO && Leaving())
            return {HidFault::Unplugged, ENODEV};
        return result;
    }

    // uhid fails a request with EIO when its device answers with an error, and also for a
    // moment after the device has gone, before hidraw lets go of the node and says ENODEV: a
    // quick EIO waits that moment out, so that a mouse pulled out is not taken for one that
    // refuses (which would carry on, report after report, into a device that is not there).
    bool Leaving() {
        constexpr std::uint64_t kStepMicros = 2000;
        hidraw_devinfo info{};
        for (std::uint64_t waited = 0;; waited += kStepMicros) {
            if (IoctlRetrying(sys_, fd_, HIDIOCGRAWINFO, &info) < 0 && errno == ENODEV) return true;
            if (waited >= kHidrawLeavingMicros) return false;
            clock_.SleepMicros(kStepMicros);
        }
    }

    HidrawSyscalls& sys_;
    Clock& clock_;
    int fd_;
    fs::path sysfsDevice_;
    std::function<void()> pump_;
    std::atomic<bool> abandoned_ = false;
    std::unique_ptr<Worker> worker_;
    bool noWorker_ = false;
};

}  // namespace

HidrawSyscalls& RealHidrawSyscalls() {
    // Never destroyed: a call given up at exit may still return from the kernel into it.
    static RealSyscalls* const sys = new RealSyscalls;
    return *sys;
}

HidResult ClassifyHidrawError(int error, std::uint64_t waitedMicros) {
    if (error == ENODEV) return {HidFault::Unplugged, error};
    if (error == ETIMEDOUT || waitedMicros >= kHidrawLongWaitMicros)
        return {HidFault::Stopped, error};
    return {HidFault::Refused, error};
}

HidrawPort::HidrawPort(HidrawRoots roots, HidrawSyscalls& sys, Clock* clock)
    : roots_(std::move(roots)), sys_(sys), clock_(clock ? *clock : systemClock_) {}

std::vector<std::string> HidrawPort::ListInterfaces() {
    std::vector<std::pair<long, std::string>> nodes;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(roots_.sysfs) / "class" / "hidraw", ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long n = NodeNumber(name);
        if (n >= 0) nodes.emplace_back(n, name);
    }
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> paths;
    for (const auto& node : nodes) paths.push_back((fs::path(roots_.dev) / node.second).string());
    return paths;
}

std::unique_ptr<HidDevice> HidrawPort::Open(const std::string& path) {
    int fd;
    do {
        fd = sys_.Open(path, O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    lastOpenError_ = fd < 0 ? errno : 0;
    if (fd < 0) return nullptr;
    const fs::path sysfsDevice =
        fs::path(roots_.sysfs) / "class" / "hidraw" / fs::path(path).filename() / "device";
    return std::make_unique<HidrawDevice>(sys_, clock_, fd, sysfsDevice);
}

std::string HidrawPort::PhysicalDevice(const std::string& path) {
    std::error_code ec;
    const fs::path hid = fs::canonical(
        fs::path(roots_.sysfs) / "class" / "hidraw" / fs::path(path).filename() / "device", ec);
    if (ec || !hid.has_parent_path()) return "";
    fs::path dir = hid;
    for (int up = 0; up < 3 && dir.has_parent_path() && dir != dir.root_path(); ++up) {
        dir = dir.parent_path();
        if (fs::exists(dir / "idVendor", ec) || fs::exists(dir / "bcdDevice", ec))
            return dir.string();
    }
    return hid.parent_path().string();
}

std::vector<HidInterfaceInfo> HidrawPort::Describe() {
    std::vector<HidInterfaceInfo> rows;
    for (const std::string& path : ListInterfaces()) {
        const fs::path device =
            fs::path(roots_.sysfs) / "class" / "hidraw" / fs::path(path).filename() / "device";
        HidInterfaceInfo row;
        const Uevent event = ParseUevent(ReadSmallFile(device / "uevent", &row.problem));
        row.path = path;
        row.name = event.name;
        row.attributes.vendorId = event.vendor;
        row.attributes.productId = event.product;
        row.attributes.release = ReleaseFromSysfs(device, &row.problem);
        row.featureReportLength = FeatureLengthFromSysfs(device, &row.problem);
        row.openable = Open(path) != nullptr;
        row.openError = row.openable ? 0 : LastOpenError();
        row.physical = PhysicalDevice(path);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace kelv::device
