#include "device/device_link.h"

#include <algorithm>
#include <cstring>

namespace kelv::device {

std::string_view LayoutName(Layout layout) {
    switch (layout) {
        case Layout::A:
            return "A";
        case Layout::B:
            return "B";
        case Layout::C:
            return "C";
        case Layout::None:
            break;
    }
    return "";
}

DeviceIds DeviceIdsFromImage(std::span<const std::uint8_t> image) {
    if (image.size() < 6) return {};
    return {static_cast<std::uint16_t>(image[2] << 8 | image[3]),
            static_cast<std::uint16_t>(image[4] << 8 | image[5])};
}

std::string ImageStorageFromImage(std::span<const std::uint8_t> image) {
    if (image.empty()) return "";
    if (image[0] == 0xE0) return std::string(kStorageI2c);
    if (image[0] == 0xF0) return std::string(kStorageFlash);
    return "";
}

std::string ChipStorageFromByte(std::uint8_t storage) {
    if (storage == 0x80) return std::string(kStorageFlash);
    if (storage == 0xC0) return std::string(kStorageI2c);
    return "";
}

std::string MacroStorageFromModeFlags(std::uint8_t modeFlags) {
    switch (modeFlags >> 6) {
        case 2:
            return std::string(kStorageI2c);
        case 3:
            return std::string(kStorageFlash);
        default:
            return "";
    }
}

Layout LayoutFor(std::string_view chipStorage, std::string_view macroStorage) {
    if (chipStorage == kStorageI2c) return Layout::A;
    if (chipStorage == kStorageFlash && macroStorage == kStorageI2c) return Layout::B;
    if (chipStorage == kStorageFlash && macroStorage == kStorageFlash) return Layout::C;
    return Layout::None;
}

std::optional<int> KeyMenuHeightForChip(std::uint8_t chipType) {
    switch (chipType) {
        case 1:
            return 146;
        case 4:
        case 16:
        case 17:
        case 22:
            return 170;
        default:
            return std::nullopt;
    }
}

namespace {
constexpr const char* kNoiseNotice =
    "The mouse answered noise while it was read, so nothing was taken from it. Please plug it "
    "in again.";
constexpr const char* kNoAnswerNotice =
    "The mouse did not answer while it was read, so nothing was taken from it. Please plug it "
    "in again.";
}  // namespace

const res::StringTable& EnglishLinkTexts() {
    static const res::MapStringTable texts{
        {"Str100", "No Device Found"},
        {"Str101", "Please check your device is attached to USB port"},
        {"Str102", "KELV731xData.bin file type error"},
        {"Str452", kNoiseNotice},
        {"Str453", kNoAnswerNotice},
    };
    return texts;
}

namespace {

constexpr std::size_t Chunks(std::size_t length) {
    return (length + kDataBytesPerReport - 1) / kDataBytesPerReport;
}

// Clears a flag on every way out, so a throwing listener cannot wedge the timer.
class FlagGuard {
  public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& flag_;
};

}  // namespace

DeviceLink::DeviceLink(HidPort& port, Clock& clock, Host& host, const res::StringTable& texts)
    : port_(port), clock_(clock), host_(host), texts_(&texts) {}

void DeviceLink::SetDefaultImage(std::span<const std::uint8_t> image) {
    ids_ = DeviceIdsFromImage(image);
    imageStorage_ = ImageStorageFromImage(image);
}

// --- Discovery and presence ---

int DeviceLink::CountHidInterfaces() {
    int count = 0;
    for (const std::string& path : port_.ListInterfaces()) {
        if (port_.Open(path)) ++count;  // closed again at once
    }
    return count;
}

bool DeviceLink::OpenDevice(std::uint16_t vendorId, std::uint16_t productId,
                            std::uint16_t& versionNumber) {
    // A search replaces whatever the link held; the old handles close as they are replaced.
    DropHandles();
    probeFailure_.reset();
    if (shutDown_) return false;
    bool found = false;
    int opened = 0;
    // One physical device at a time, in the order they first appear: both handles come from
    // the first device that gives both, so two mice alike are never mixed. The interfaces after
    // it are only counted, as every interface is.
    const std::vector<std::string> paths = port_.ListInterfaces();
    std::vector<std::string> devices;
    std::vector<std::size_t> order;
    for (const std::string& path : paths) devices.push_back(port_.PhysicalDevice(path));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (std::find(devices.begin(), devices.begin() + static_cast<std::ptrdiff_t>(i),
                      devices[i]) != devices.begin() + static_cast<std::ptrdiff_t>(i)) {
            continue;
        }
        for (std::size_t j = i; j < paths.size(); ++j)
            if (devices[j] == devices[i]) order.push_back(j);
    }
    bool taken = false;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (shutDown_) break;
        const std::size_t at = order[k];
        if (!taken && k > 0 && devices[at] != devices[order[k - 1]]) {
            if (Connected()) {
                taken = true;
            } else {
                DropHandles();  // half a link from the device before
            }
        }
        const std::string& path = paths[at];
        HidHandle handle = port_.Open(path);
        if (!handle) continue;
        handle->SetPump([this] { host_.PumpMessages(); });
        ++opened;
        if (taken) continue;
        HidAttributes attributes;
        std::uint16_t length = 0;
        if (!handle->GetAttributes(attributes) || !handle->GetFeatureReportLength(length)) {
            continue;
        }
        if (length != kReportLength) continue;
        if (attributes.vendorId != vendorId || attributes.productId != productId) continue;
        found = true;
        versionNumber = attributes.release;
        ids_ = {vendorId, productId};
        featureLength_ = static_cast<std::uint16_t>(kReportLength);

        // The probes' answers are not looked at, only whether they came; an interface that is
        // gone or hangs is not asked a second time.
        Report probe{kCommandReportId, command::kDeviceInfo, 0, 0, 0, 0, 0, 0};
        const HidResult sent = Probe(handle, probe, false);
        if (sent) commandHandle_ = handle;
        if (DeviceGone(sent.fault)) continue;
        Report fetch{kDataReportId, 0, 0, 0, 0, 0, 0, 0};
        if (Probe(handle, fetch, true)) dataHandle_ = handle;
        // A handle neither probe kept closes here.
    }
    if (shutDown_) DropHandles();
    if (found && !Connected()) {
        // Half a link can neither read nor identify the mouse; treat it as not found.
        DropHandles();
    }
    if (Connected()) {
        foundAmong_ = opened;
        lostNoticeShown_ = false;
        lost_ = false;
    }
    return found && Connected();
}

HidResult DeviceLink::Probe(const HidHandle& handle, Report& report, bool fetch) {
    waiting_ = handle.get();
    const HidResult result = fetch ? handle->GetFeature(report) : handle->SetFeature(report);
    waiting_ = nullptr;
    if (!result && !probeFailure_) probeFailure_ = result;
    return result;
}

void DeviceLink::DevTimerTimer() {
    if (!devTimerRunning_ || timerBusy_) return;
    FlagGuard busy(timerBusy_);

    int agreeing = 0;
    int count = 0;
    for (int i = 0; i < 5; ++i) {
        const int a = CountHidInterfaces();
        const int b = CountHidInterfaces();
        if (a == b) ++agreeing;
        count = a;
    }
    if (agreeing < 2) return;
    if (count == lastHidCount_) {
        if (!Connected()) NoticeDeniedMouse();
        return;
    }

    // Kept before the search: a mouse that leaves while it is read is seen leaving from here.
    const int last = lastHidCount_;
    lastHidCount_ = count;
    if (count < last) {
        DeviceLost();
    } else {
        for (int step = 0; step < 21; ++step) {
            clock_.SleepMicros(100000);
            host_.PumpMessages();
        }
        std::uint16_t version = 0;
        if (OpenDevice(ids_.vendorId, ids_.productId, version)) {
            ReadDevInfo();
        } else {
            DeviceLost();
        }
    }
}

bool DeviceLink::ReFindDev() {
    DropHandles();
    std::uint16_t version = 0;
    if (OpenDevice(ids_.vendorId, ids_.productId, version)) {
        // The no-device state is shown already when it left again while it was asked.
        return ReadDevInfo() != DevInfoResult::MouseLeft;
    }
    // The interfaces there now are what the presence timer compares with: a mouse that comes
    // back later raises the count, and is found, even when no tick saw it away.
    lastHidCount_ = CountHidInterfaces();
    DeviceLost();
    return false;
}

std::optional<std::string> DeviceLink::DeniedMouse() {
    for (const HidInterfaceInfo& row : port_.Describe()) {
        if (!row.openable && row.attributes.vendorId == ids_.vendorId &&
            row.attributes.productId == ids_.productId &&
            row.featureReportLength == kReportLength) {
            // The listing keeps no reason; a second try gives it.
            if (port_.Open(row.path)) continue;
            const int error = port_.LastOpenError();
            return error != 0 ? row.path + ": " + std::strerror(error) : row.path;
        }
    }
    return std::nullopt;
}

void DeviceLink::NoticeDeniedMouse() {
    const std::optional<std::string> denied = DeniedMouse();
    if (!denied) {
        lostNoticeShown_ = false;
    } else if (!lostNoticeShown_) {
        // The notice names the node and why this user may not open it (a missing udev rule,
        // another program holding it).
        NoDeviceState(NoDeviceNotice() + "\r" + *denied);
    }
}

void DeviceLink::DeviceLost() {
    NoDeviceState(NoDeviceNotice());
}

std::string DeviceLink::NoDeviceNotice() const {
    return texts_->Text("Str100") + "\r" + texts_->Text("Str101");
}

void DeviceLink::NoDeviceState(const std::string& notice) {
    if (shutDown_) return;
    lostNoticeShown_ = true;
    if (listener_) listener_->DeviceLost();
    chipStorage_.clear();
    macroStorage_.clear();
    // Dropped before the notice: the notice is modal and pumps messages, and a search that
    // runs meanwhile must not have its fresh handles dropped afterwards.
    DropHandles();
    host_.ShowMessage(notice);
}

void DeviceLink::Lose(const std::string& notice) {
    lost_ = true;
    // A mouse that hangs stays on the bus: it is searched for again once it has been away.
    lastHidCount_ = CountHidInterfaces();
    NoDeviceState(notice);
}

void DeviceLink::ForgetFailedReports() {
    failedReports_ = 0;
    failedFetches_ = 0;
    firstFailure_.reset();
    lost_ = false;
}

bool DeviceLink::MouseLeft() {
    if (lost_) return true;
    if (failedReports_ == 0) return false;
    if (CountHidInterfaces() >= foundAmong_) return false;
    Lose(NoDeviceNotice());
    return true;
}

void DeviceLink::ReadFailed() {
    const bool noise = firstFailure_ && firstFailure_->result.fault == HidFault::Noise;
    Lose(texts_->Text(noise ? "Str452" : "Str453"));
}

void DeviceLink::CloseDevice() {
    DropHandles();
}

void DeviceLink::Shutdown() {
    shutDown_ = true;
    devTimerRunning_ = false;
    if (waiting_) waiting_->Abandon();
    DropHandles();
}

void DeviceLink::DropHandles() {
    commandHandle_.reset();
    dataHandle_.reset();
}

// --- Identity ---

DevInfoResult DeviceLink::ReadDevInfo() {
    // A previous mouse's answer must not decide this one's layout.
    chipStorage_.clear();
    macroStorage_.clear();
    ForgetFailedReports();
    // Kept before anything is decided: a decision may start a whole read cycle.
    const auto asked = [this](DevInfoResult result) {
        identityReportsFailed_ = failedReports_;
        return result;
    };
    const auto unanswered = [&] {
        asked(DevInfoResult::Unanswered);
        ReadFailed();
        return DevInfoResult::Unanswered;
    };
    // A mouse that left while it was asked gets the no-device notice, not a verdict on what
    // its missing answer reads as (0xFF: an unknown kind, or a Flash mismatch).
    if (!SendCommand(command::kDeviceInfo, 0, 0, 0, 0)) {
        return asked(MouseLeft() ? DevInfoResult::MouseLeft : DevInfoResult::CommandRefused);
    }
    ReadData();
    if (MouseLeft()) return asked(DevInfoResult::MouseLeft);
    // A missing answer is no storage kind: no layout is guessed from it. Nor from an answer
    // naming a kind the mouse does not have: it is taken for noise.
    if (failedFetches_ == 0 && ChipStorageFromByte(replyBuffer_[2]).empty()) RejectAnswer();
    if (failedFetches_ > 0) return unanswered();
    chipType_ = replyBuffer_[3];
    if (auto height = KeyMenuHeightForChip(chipType_); height && listener_) {
        listener_->KeyMenuHeightChanged(*height);
    }

    bool mismatch = false;
    const std::uint8_t storage = replyBuffer_[2];
    if (storage == 0x80) {
        chipStorage_ = std::string(kStorageFlash);
        std::array<std::uint8_t, 1> modeFlags{};
        const bool read = ReadSection(0, 6, 1, modeFlags);
        if (MouseLeft()) return asked(DevInfoResult::MouseLeft);
        // The byte read as 0xFF would say paged macros, and saving them would write pages over
        // whatever the mouse keeps there.
        if (read && failedFetches_ == 0 && MacroStorageFromModeFlags(modeFlags[0]).empty())
            RejectAnswer();
        if (!read || failedFetches_ > 0) return unanswered();
        macroStorage_ = MacroStorageFromModeFlags(modeFlags[0]);
        mismatch = (macroStorage_ == kStorageI2c && imageStorage_ == kStorageFlash) ||
                   (macroStorage_ == kStorageFlash && imageStorage_ == kStorageI2c);
    } else {
        chipStorage_ = std::string(kStorageI2c);
        mismatch = imageStorage_ == kStorageFlash;
    }
    asked(DevInfoResult::Accepted);

    if (mismatch) {
        host_.ShowMessage(texts_->Text("Str102"));
        if (listener_) listener_->StorageMismatch();
        return DevInfoResult::Mismatch;
    }
    if (listener_) listener_->ReadCycleRequested();
    return DevInfoResult::Accepted;
}

// --- Report exchange ---

bool DeviceLink::SetFeatureReport(const HidHandle& handle, const Report& report) {
    if (!handle) return false;
    Report sent = report;
    return static_cast<bool>(Exchange(handle, sent, false));
}

bool DeviceLink::GetFeatureReport(const HidHandle& handle, Report& report) {
    if (!handle) return false;
    return static_cast<bool>(Exchange(handle, report, true));
}

HidResult DeviceLink::Exchange(const HidHandle& handle, Report& report, bool fetch) {
    // Held for the call: the pump may drop the link's handles (a notice, the window closing).
    const HidHandle device = handle;
    if (!fetch && report[0] == kCommandReportId) lastCommand_ = report;
    const Report asked = report;
    waiting_ = device.get();
    HidResult result = fetch ? device->GetFeature(report) : device->SetFeature(report);
    waiting_ = nullptr;
    // Every answer starts with the ID of the report asked for; anything else is not one.
    if (result && fetch && report[0] != asked[0]) {
        result = {HidFault::Noise, 0};
        report = asked;
    }
    if (!result) Failed(result, fetch);
    return result;
}

void DeviceLink::RejectAnswer() {
    replyBuffer_.fill(0xFF);
    Failed({HidFault::Noise, 0}, true);
}

void DeviceLink::Failed(const HidResult& result, bool fetch) {
    ++failedReports_;
    if (fetch) ++failedFetches_;
    const ReportFailure failure{result, fetch, lastCommand_};
    if (!firstFailure_) firstFailure_ = failure;
    if (listener_) listener_->ReportFailed(failure);
    // Whatever followed would cost the same again (a timeout each): the transfer ends here.
    if (DeviceGone(result.fault) && !lost_) Lose(NoDeviceNotice());
}

bool DeviceLink::SendCommand(std::uint8_t code, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                             std::uint8_t d) {
    if (!commandHandle_) return false;
    reportBuffer_ = {kCommandReportId, code, a, b, c, d, 0, 0};
    return SetFeatureReport(commandHandle_, reportBuffer_);
}

bool DeviceLink::SendData(std::uint8_t d0, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3,
                          std::uint8_t d4, std::uint8_t d5, std::uint8_t d6) {
    if (!dataHandle_) return false;
    reportBuffer_ = {kDataReportId, d0, d1, d2, d3, d4, d5, d6};
    return SetFeatureReport(dataHandle_, reportBuffer_);
}

void DeviceLink::ReadData() {
    replyBuffer_.fill(0xFF);
    if (!dataHandle_) return;
    reportBuffer_ = {kDataReportId, 0, 0, 0, 0, 0, 0, 0};
    if (!GetFeatureReport(dataHandle_, reportBuffer_)) return;
    std::copy(reportBuffer_.begin() + 1, reportBuffer_.end(), replyBuffer_.begin());
    MicroDelay(kFetchPauseMicros);
}

// --- Section transfers ---

bool DeviceLink::WritePiece(const Report& report) {
    if (!commandHandle_) return false;
    BusyAndPump();
    reportBuffer_ = report;
    const bool accepted = SetFeatureReport(commandHandle_, reportBuffer_);
    clock_.SleepMicros(kPieceWaitMicros);  // the mouse stores the change meanwhile
    host_.HideBusy();
    host_.PumpMessages();
    return accepted;
}

bool DeviceLink::WriteParameterPiece(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1,
                                     std::uint8_t d2, std::uint8_t count) {
    return WritePiece({kCommandReportId, command::kWritePiece, 0, offset, d0, d1, d2, count});
}

bool DeviceLink::WriteProfilePiece(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1,
                                   std::uint8_t d2, std::uint8_t d3) {
    return WritePiece({kCommandReportId, command::kWritePiece, 1, offset, d0, d1, d2, d3});
}

bool DeviceLink::ReadSection(std::uint8_t section, std::uint8_t offset, std::uint8_t length,
                             std::span<std::uint8_t> destination) {
    return ReadSectionImpl(section, offset, length, destination, false);
}

bool DeviceLink::ReadSectionBusy(std::uint8_t section, std::uint8_t offset, std::uint8_t length,
                                 std::span<std::uint8_t> destination) {
    return ReadSectionImpl(section, offset, length, destination, true);
}

bool DeviceLink::ReadSectionImpl(std::uint8_t section, std::uint8_t offset, std::uint8_t length,
                                 std::span<std::uint8_t> destination, bool busy) {
    std::fill(destination.begin(), destination.end(), std::uint8_t{0xFF});
    replyBuffer_.fill(0xFF);
    if (!SendCommand(command::kReadSection, section, offset, 0, length)) return false;
    const std::size_t wanted = std::min<std::size_t>(length, destination.size());
    for (std::size_t k = 0; k < Chunks(length) && !lost_; ++k) {
        if (busy) BusyAndPump();
        ReadData();
        const std::size_t begin = k * kDataBytesPerReport;
        for (std::size_t i = 0; i < kDataBytesPerReport && begin + i < wanted; ++i) {
            destination[begin + i] = replyBuffer_[i];
        }
    }
    return true;
}

bool DeviceLink::WriteSection(std::uint8_t section, std::uint8_t offset, std::uint8_t length,
                              std::span<const std::uint8_t> source) {
    replyBuffer_.fill(0xFF);
    if (!commandHandle_) return false;
    // Bytes past the length (or past the source) go as 0; section 0 tells the mouse how many
    // of the three are real, so the last piece never writes past the section.
    const std::size_t valid = std::min<std::size_t>(length, source.size());
    auto at = [&](std::size_t i) -> std::uint8_t { return i < valid ? source[i] : 0; };
    if (section == 0) {
        for (std::size_t k = 0; 3 * k < length && !lost_; ++k) {
            BusyAndPump();
            const std::size_t i = 3 * k;
            const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(3, length - i));
            reportBuffer_ = {kCommandReportId,
                             command::kWritePiece,
                             0,
                             static_cast<std::uint8_t>(offset + i),
                             at(i),
                             at(i + 1),
                             at(i + 2),
                             count};
            SetFeatureReport(commandHandle_, reportBuffer_);
        }
    } else if (section == 1) {
        for (std::size_t k = 0; 4 * k < length && !lost_; ++k) {
            BusyAndPump();
            const std::size_t i = 4 * k;
            reportBuffer_ = {kCommandReportId,
                             command::kWritePiece,
                             1,
                             static_cast<std::uint8_t>(offset + i),
                             at(i),
                             at(i + 1),
                             at(i + 2),
                             at(i + 3)};
            SetFeatureReport(commandHandle_, reportBuffer_);
        }
    }
    return true;
}

// --- Memory transfers ---

bool DeviceLink::ReadMemory(std::uint16_t address, std::uint16_t length,
                            std::span<std::uint8_t> destination) {
    if (!SendCommand(command::kReadMemory, static_cast<std::uint8_t>(address >> 8),
                     static_cast<std::uint8_t>(address & 0xFF),
                     static_cast<std::uint8_t>(length >> 8),
                     static_cast<std::uint8_t>(length & 0xFF))) {
        return false;
    }
    const std::size_t wanted = std::min<std::size_t>(length, destination.size());
    for (std::size_t k = 0; k < Chunks(length); ++k) {
        const std::size_t begin = k * kDataBytesPerReport;
        if (lost_) {
            // Nothing more is asked of a lost mouse; the rest reads as unanswered.
            std::fill(destination.begin() + static_cast<std::ptrdiff_t>(std::min(begin, wanted)),
                      destination.begin() + static_cast<std::ptrdiff_t>(wanted),
                      std::uint8_t{0xFF});
            break;
        }
        BusyAndPump();
        ReadData();
        for (std::size_t i = 0; i < kDataBytesPerReport && begin + i < wanted; ++i) {
            destination[begin + i] = replyBuffer_[i];
        }
    }
    return true;
}

bool DeviceLink::WriteMemory(std::uint16_t address, std::uint16_t length,
                             std::span<const std::uint8_t> source) {
    replyBuffer_.fill(0xFF);
    if (!SendCommand(command::kWriteMemory, static_cast<std::uint8_t>(address >> 8),
                     static_cast<std::uint8_t>(address & 0xFF),
                     static_cast<std::uint8_t>(length >> 8),
                     static_cast<std::uint8_t>(length & 0xFF))) {
        return false;
    }
    const std::size_t valid = std::min<std::size_t>(length, source.size());
    auto at = [&](std::size_t i) -> std::uint8_t { return i < valid ? source[i] : 0; };
    for (std::size_t k = 0; k < Chunks(length) && !lost_; ++k) {
        BusyAndPump();
        const std::size_t i = k * kDataBytesPerReport;
        SendData(at(i), at(i + 1), at(i + 2), at(i + 3), at(i + 4), at(i + 5), at(i + 6));
    }
    return true;
}

void DeviceLink::MicroDelay(std::uint64_t micros) {
    const std::uint64_t start = clock_.NowMicros();
    for (;;) {
        const std::uint64_t elapsed = clock_.NowMicros() - start;
        if (elapsed >= micros) return;
        clock_.SleepMicros(micros - elapsed);
    }
}

void DeviceLink::BusyAndPump() {
    host_.ShowBusy();
    host_.PumpMessages();
}

}  // namespace kelv::device
