// The few HID operations the link needs, behind one interface so that the hidraw backend, the
// virtual mouse and test fakes are interchangeable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelv::device {

// Every report the mouse speaks is 8 bytes, byte 0 being the report ID.
inline constexpr std::size_t kReportLength = 8;
using Report = std::array<std::uint8_t, kReportLength>;

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // The device's release number (BCD); 0 where the platform does not tell.
    std::uint16_t release = 0;
};

// Why a report did not go through. Callers act on the cause: a device that is gone or stopped
// answering is not asked again, and the user is told which it was.
enum class HidFault : std::uint8_t {
    None,
    Refused,    // the device or the system said no (a stall, a wrong report, no such report)
    Unplugged,  // the device has left the bus
    Stopped,    // no answer within the system's time limit
    Noise,      // an answer came, but not a report of the kind asked for
    Abandoned,  // given up by this program while it waited (the program is closing)
};

// The outcome of one report; `osError` is the system's error number where there was one.
struct HidResult {
    HidFault fault = HidFault::None;
    int osError = 0;
    explicit operator bool() const { return fault == HidFault::None; }
    friend bool operator==(const HidResult&, const HidResult&) = default;
};
inline constexpr HidResult kHidOk{};
// The device is not there to be asked again: what follows it would cost the same.
constexpr bool DeviceGone(HidFault fault) {
    return fault == HidFault::Unplugged || fault == HidFault::Stopped;
}

// One opened HID interface. Closing is destruction. Every call fails cleanly once the device is
// gone. A report call may wait as long as the system lets the device answer (seconds); meanwhile
// it runs the pump it was given, on the calling thread.
class HidDevice {
  public:
    virtual ~HidDevice() = default;
    virtual bool GetAttributes(HidAttributes& out) = 0;
    // Length in bytes of the longest feature report, report ID byte included.
    virtual bool GetFeatureReportLength(std::uint16_t& out) = 0;
    // Sends a feature report; success when the device accepted all of it.
    virtual HidResult SetFeature(const Report& report) = 0;
    // report[0] names the report to fetch; on success the reply (ID first) replaces the buffer,
    // which is left as it was otherwise. A reply of another length is Noise.
    virtual HidResult GetFeature(Report& report) = 0;
    // Runs while a report call waits for the device, so that a window keeps painting.
    virtual void SetPump(std::function<void()> /*pump*/) {}
    // Ends the wait of a report call now (from inside its pump): it fails as Abandoned.
    virtual void Abandon() {}
};

// A row of the diagnostic listing.
struct HidInterfaceInfo {
    std::string path;
    HidAttributes attributes;
    std::uint16_t featureReportLength = 0;
    bool openable = false;
    // HidPort::LastOpenError of the node when it could not be opened; 0 otherwise.
    int openError = 0;
    std::string name;  // product name where the backend knows it
    // Why an attribute could not be read (a pipe or device in its place, too large); empty
    // when all were. The row then shows what could be read.
    std::string problem;
    std::string physical;  // HidPort::PhysicalDevice of the path
};

class HidPort {
  public:
    virtual ~HidPort() = default;
    // Paths of the HID interfaces present now, in enumeration order.
    virtual std::vector<std::string> ListInterfaces() = 0;
    // nullptr when the path cannot be opened; LastOpenError() then says why.
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
    // Every present interface with what can be learnt about it. The default opens each path.
    virtual std::vector<HidInterfaceInfo> Describe();
    // The errno of the last Open that gave nullptr (EACCES: not this user's, EBUSY: held by
    // another program, ENOENT/ENODEV: gone), so that a caller can say why; 0 after an Open that
    // succeeded, or when the port cannot tell.
    int LastOpenError() const { return lastOpenError_; }

    // A name the interfaces of one physical device share (a USB device's interfaces), so that
    // the mouse's command and data handles are never taken from two mice. "" where the backend
    // cannot tell, which puts every such interface in one device.
    virtual std::string PhysicalDevice(const std::string& /*path*/) { return ""; }

  protected:
    int lastOpenError_ = 0;
};

}  // namespace kelv::device
