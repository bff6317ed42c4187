// Linux backend of HidPort: hidraw nodes, found through sysfs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/hid_port.h"
#include "device/host.h"

namespace kelv::device {

// The system calls the backend makes, so that tests can stand in for the kernel. Return values
// and errno follow the real calls (-1 and errno on failure).
class HidrawSyscalls {
  public:
    virtual ~HidrawSyscalls() = default;
    virtual int Open(const std::string& path, int flags) = 0;
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
};

// The real calls.
HidrawSyscalls& RealHidrawSyscalls();

struct HidrawRoots {
    std::string sysfs = "/sys";  // holds class/hidraw/hidrawN
    std::string dev = "/dev";    // holds hidrawN
};

// A feature-report ioctl that fails after this long has waited for a device that did not
// answer (uhid gives up with EIO after 5 s, usbhid with ETIMEDOUT).
inline constexpr std::uint64_t kHidrawLongWaitMicros = 1000000;

// How long a quick EIO waits for the node to say the device has gone (see Leaving()).
inline constexpr std::uint64_t kHidrawLeavingMicros = 100000;

// What an errno from a feature-report ioctl means, given how long the call waited.
HidResult ClassifyHidrawError(int error, std::uint64_t waitedMicros);

// Paths are "<dev>/hidrawN". Vendor and product come from HIDIOCGRAWINFO; the release from the
// bcdDevice of the USB device above the HID device in sysfs (0 for other buses); the feature
// report length from the node's report_descriptor in sysfs. A device given a pump makes its
// feature-report ioctls on a thread of its own and runs the pump while the kernel waits (up to
// its timeout); a call given up then finishes in the kernel, and the node is closed after it.
class HidrawPort : public HidPort {
  public:
    // `clock` times the calls that fail; the machine's clock when none is given.
    explicit HidrawPort(HidrawRoots roots = {}, HidrawSyscalls& sys = RealHidrawSyscalls(),
                        Clock* clock = nullptr);
    std::vector<std::string> ListInterfaces() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    std::vector<HidInterfaceInfo> Describe() override;
    // The sysfs folder of the USB device above the node's HID device (the device its interfaces
    // hang off: the first folder up with idVendor or bcdDevice); for other buses the HID
    // device's parent. "" when the node has no device link.
    std::string PhysicalDevice(const std::string& path) override;

  private:
    HidrawRoots roots_;
    HidrawSyscalls& sys_;
    SystemClock systemClock_;
    Clock& clock_;
};

}  // namespace kelv::device
