/*
 * Default listing of present HID interfaces: each path gets its physical-device name, then is
 * opened to read attributes and feature length, or records why opening failed.
 */
#include "device/hid_port.h"

namespace kelv::device {

std::vector<HidInterfaceInfo> HidPort::Describe() {
    std::vector<HidInterfaceInfo> rows;
    for (const std::string& path : ListInterfaces()) {
        HidInterfaceInfo row;
        row.path = path;
        row.physical = PhysicalDevice(path);
        // The opened device is destroyed at the end of this branch, closing it again.
        if (auto device = Open(path)) {
            row.openable = true;
            device->GetAttributes(row.attributes);
            device->GetFeatureReportLength(row.featureReportLength);
        } else {
            // Read at once, before any later Open can overwrite it.
            row.openError = LastOpenError();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace kelv::device
