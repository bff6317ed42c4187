// Every report a port's devices send or fetch, as a line in the virtual mouse's report-log
// format ("> 40 0D 00 ...", "< 41 ..."), for the real mouse as for the virtual one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/hid_port.h"

namespace kelv::device {

class LoggingPort : public HidPort {
  public:
    using Sink = std::function<void(const std::string& line)>;
    LoggingPort(HidPort& port, Sink sink) : port_(port), sink_(std::move(sink)) {}
    std::vector<std::string> ListInterfaces() override { return port_.ListInterfaces(); }
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    std::vector<HidInterfaceInfo> Describe() override { return port_.Describe(); }
    std::string PhysicalDevice(const std::string& path) override {
        return port_.PhysicalDevice(path);
    }

  private:
    HidPort& port_;
    Sink sink_;
};

}  // namespace kelv::device
