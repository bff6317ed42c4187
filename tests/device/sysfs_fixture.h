// Builds a sysfs-like tree of hidraw nodes in a temporary folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kelv::device::testing {

class SysfsFixture {
  public:
    SysfsFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelv-sysfs-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "sys" / "class" / "hidraw");
        std::filesystem::create_directories(root_ / "dev");
    }
    ~SysfsFixture() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    SysfsFixture(const SysfsFixture&) = delete;
    SysfsFixture& operator=(const SysfsFixture&) = delete;

    std::string Sysfs() const { return (root_ / "sys").string(); }
    std::string Dev() const { return (root_ / "dev").string(); }
    std::string Root() const { return root_.string(); }

    // A USB HID device: .../usb1/<port>/bcdDevice and .../<port>:1.<i>/<bus>:<vid>:<pid>.<n>.
    // An empty release leaves bcdDevice out (as for Bluetooth and uhid devices). With `port`
    // (1, 2, ...) the node is another interface of the USB device at that port; without, of a
    // USB device of its own.
    void AddNode(const std::string& node, unsigned bus, std::uint16_t vendor, std::uint16_t product,
                 const std::string& name, const std::vector<std::uint8_t>& descriptor,
                 const std::string& release, std::size_t port = 0) {
        char hid[64];
        std::snprintf(hid, sizeof hid, "%04X:%04X:%04X.%04zu", bus, vendor, product, ++count_);
        if (port == 0) port = count_;
        const std::string portName = "1-" + std::to_string(port);
        const auto usb = root_ / "sys" / "devices" / "pci0000:00" / "usb1" / portName;
        const auto device = usb / (portName + ":1." + std::to_string(interfaces_[port]++)) / hid;
        std::filesystem::create_directories(device);
        if (!release.empty()) Write(usb / "bcdDevice", release + "\n");
        char id[64];
        std::snprintf(id, sizeof id, "HID_ID=%04X:%08X:%08X\n", bus, unsigned{vendor},
                      unsigned{product});
        Write(device / "uevent", "DRIVER=hid-generic\n" + std::string(id) + "HID_NAME=" + name +
                                     "\nHID_PHYS=usb-0000:00:14.0-1/input0\n");
        Write(device / "report_descriptor", std::string(descriptor.begin(), descriptor.end()));
        const auto classDir = root_ / "sys" / "class" / "hidraw" / node;
        std::filesystem::create_directories(classDir);
        std::filesystem::create_directory_symlink(device, classDir / "device");
        Write(root_ / "dev" / node, "");
    }

  private:
    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::filesystem::path root_;
    std::size_t count_ = 0;
    std::map<std::size_t, int> interfaces_;  // of each port so far
};

}  // namespace kelv::device::testing
