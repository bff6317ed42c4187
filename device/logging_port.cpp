/*
 * Wraps each device a LoggingPort opens so that every feature report it sends or fetches reaches
 * the port's sink as one line built by FormatExchange, written after the inner device has
 * answered. Open passes the path to the wrapped port and copies that port's last open error. It
 * wraps only a device that actually opened. Every other call, including the pump and Abandon, goes
 * straight to the inner device.
 */
#include "device/logging_port.h"

#include "device/virtual_mouse.h"

namespace kelv::device {

namespace {

class LoggingDevice : public HidDevice {
  public:
    LoggingDevice(std::unique_ptr<HidDevice> device, LoggingPort::Sink sink)
        : device_(std::move(device)), sink_(std::move(sink)) {}
    bool GetAttributes(HidAttributes& out) override { return device_->GetAttributes(out); }
    bool GetFeatureReportLength(std::uint16_t& out) override {
        return device_->GetFeatureReportLength(out);
    }
    HidResult SetFeature(const Report& report) override {
        const HidResult result = device_->SetFeature(report);
        Log(false, report, {}, result);
        return result;
    }
    HidResult GetFeature(Report& report) override {
        // Copied before the call because GetFeature overwrites the buffer with the reply, and the
        // log line for a failed fetch still needs the requested report ID.
        const Report request = report;
        const HidResult result = device_->GetFeature(report);
        Log(true, request, report, result);
        return result;
    }
    void SetPump(std::function<void()> pump) override { device_->SetPump(std::move(pump)); }
    void Abandon() override { device_->Abandon(); }

  private:
    void Log(bool get, const Report& request, const Report& reply, HidResult result) {
        VirtualExchange exchange;
        exchange.get = get;
        exchange.request = request;
        exchange.reply = reply;
        exchange.accepted = static_cast<bool>(result);
        exchange.timedOut = result.fault == HidFault::Stopped;
        sink_(FormatExchange(exchange));
    }
    std::unique_ptr<HidDevice> device_;
    LoggingPort::Sink sink_;
};

}  // namespace

std::unique_ptr<HidDevice> LoggingPort::Open(const std::string& path) {
    auto device = port_.Open(path);
    lastOpenError_ = port_.LastOpenError();
    if (!device) return nullptr;
    return std::make_unique<LoggingDevice>(std::move(device), sink_);
}

}  // namespace kelv::device
