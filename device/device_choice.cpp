/*
 * Groups HID interface rows into mice by physical device, picks one mouse by number or path, and
 * wraps a port so that listing, opening and describing see only that mouse's interfaces.
 * FindMice's result feeds ChooseMouse and SeveralMiceNote, and a chosen MouseDevice's physical
 * string builds a OneDevicePort.
 */
#include "device/device_choice.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace kelv::device {

std::vector<MouseDevice> FindMice(const std::vector<HidInterfaceInfo>& rows, DeviceIds ids) {
    std::vector<MouseDevice> mice;
    for (const HidInterfaceInfo& row : rows) {
        // An interface with the right IDs but another feature report length never starts or joins
        // a mouse.
        if (row.attributes.vendorId != ids.vendorId || row.attributes.productId != ids.productId ||
            row.featureReportLength != kReportLength) {
            continue;
        }
        // The first row of a physical device opens a new mouse and later rows join its paths, so
        // numbering follows first appearance.
        const auto mouse = std::find_if(mice.begin(), mice.end(), [&](const MouseDevice& m) {
            return m.physical == row.physical;
        });
        if (mouse == mice.end()) {
            mice.push_back({row.physical, {row.path}});
        } else {
            mouse->paths.push_back(row.path);
        }
    }
    return mice;
}

std::optional<MouseDevice> ChooseMouse(const std::vector<MouseDevice>& mice,
                                       std::string_view choice, std::string& error) {
    const std::string count = mice.size() == 1 ? "1 mouse" : std::to_string(mice.size()) + " mice";
    unsigned number = 0;
    const auto [end, ec] = std::from_chars(choice.data(), choice.data() + choice.size(), number);
    // Only a choice that parses wholly as a decimal counts as a number, and it never falls back to
    // a path: with two mice, "2" gives mice[1] while "0" or "3" is an error.
    if (!choice.empty() && ec == std::errc() && end == choice.data() + choice.size()) {
        if (number >= 1 && number <= mice.size()) return mice[number - 1];
        error = "--device " + std::string(choice) + ": there " +
                (mice.size() == 1 ? "is " : "are ") + count + " (see kelvctl list)";
        return std::nullopt;
    }
    const std::string name = std::filesystem::path(choice).filename().string();
    for (const MouseDevice& mouse : mice) {
        for (const std::string& path : mouse.paths) {
            // A choice without '/' also matches by last component, so "hidraw3" finds
            // "/dev/hidraw3"; one with '/' must equal the whole path.
            if (path == choice || (!name.empty() && choice.find('/') == std::string_view::npos &&
                                   std::filesystem::path(path).filename() == name)) {
                return mouse;
            }
        }
    }
    error = "--device " + std::string(choice) + ": no interface of the mouse by that name (" +
            count + " found; see kelvctl list)";
    return std::nullopt;
}

std::string SeveralMiceNote(const std::vector<MouseDevice>& mice, std::string_view how) {
    if (mice.size() < 2) return "";
    // Every mouse FindMice builds has at least one path, so front() is defined here.
    return std::to_string(mice.size()) + " mice are attached; this is mouse 1 (" +
           mice.front().paths.front() + "): " + std::string(how);
}

std::vector<std::string> OneDevicePort::ListInterfaces() {
    std::vector<std::string> paths = port_.ListInterfaces();
    std::erase_if(paths,
                  [&](const std::string& path) { return port_.PhysicalDevice(path) != physical_; });
    return paths;
}

std::unique_ptr<HidDevice> OneDevicePort::Open(const std::string& path) {
    // A path of another physical device gives nullptr before the wrapped port is asked.
    if (port_.PhysicalDevice(path) != physical_) return nullptr;
    return port_.Open(path);
}

std::vector<HidInterfaceInfo> OneDevicePort::Describe() {
    std::vector<HidInterfaceInfo> rows = port_.Describe();
    std::erase_if(rows, [&](const HidInterfaceInfo& row) { return row.physical != physical_; });
    return rows;
}

}  // namespace kelv::device
