// Which mouse, when several are attached: the mice among the HID interfaces, one per physical
// device, and a port that shows the link one of them only (--device PATH|N).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_link.h"
#include "device/hid_port.h"

namespace kelv::device {

// One mouse: its interfaces with the mouse's IDs and report length, on one physical device.
struct MouseDevice {
    std::string physical;            // HidPort::PhysicalDevice of its interfaces
    std::vector<std::string> paths;  // in enumeration order
};

// The mice present, numbered from 1 in the order their first interface is listed, whether this
// user may open them or not.
std::vector<MouseDevice> FindMice(const std::vector<HidInterfaceInfo>& rows, DeviceIds ids);

// The mouse `choice` names: an interface path of one of `mice` (also by its last part,
// "hidraw3") or its number. nullopt with `error` (one line) for anything else.
std::optional<MouseDevice> ChooseMouse(const std::vector<MouseDevice>& mice,
                                       std::string_view choice, std::string& error);

// What a program says when it takes the first of several mice on its own; "" for one or none.
std::string SeveralMiceNote(const std::vector<MouseDevice>& mice, std::string_view how);

// Shows only the interfaces of one physical device, so that every search (and the window's
// presence timer) finds that mouse and no other.
class OneDevicePort : public HidPort {
  public:
    OneDevicePort(HidPort& port, std::string physical)
        : port_(port), physical_(std::move(physical)) {}
    std::vector<std::string> ListInterfaces() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    std::vector<HidInterfaceInfo> Describe() override;
    std::string PhysicalDevice(const std::string& path) override {
        return port_.PhysicalDevice(path);
    }

  private:
    HidPort& port_;
    std::string physical_;
};

}  // namespace kelv::device
