#include "settings/advanced_page.h"

#include <algorithm>

namespace kelv::settings {
namespace {

constexpr int kRates[kReportRateCount] = {125, 250, 500, 1000};

std::size_t At(int level) {
    return static_cast<std::size_t>(level - 1);
}

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// A pair byte of `DpiValues` or `DpiColours`: the even level in the high nibble.
std::uint8_t Pair(int odd, int even) {
    return Byte((even & 0x0F) << 4 | (odd & 0x0F));
}

}  // namespace

int ReportRateOfChoice(int choice) {
    return choice >= 1 && choice <= kReportRateCount ? kRates[choice - 1] : 0;
}

int ChoiceOfReportRate(int hz) {
    for (int choice = 1; choice <= kReportRateCount; ++choice)
        if (kRates[choice - 1] == hz) return choice;
    return 0;
}

config::Rgb ScreenColour(config::Rgb c) {
    const auto screen = [](std::uint8_t v) { return Byte(ScreenOfIntensity(std::min(+v, 15))); };
    return {screen(c.r), screen(c.g), screen(c.b)};
}

config::Rgb Intensities(config::Rgb c) {
    return {Byte(IntensityOfScreen(c.r)), Byte(IntensityOfScreen(c.g)),
            Byte(IntensityOfScreen(c.b))};
}

AdvancedPage::AdvancedPage(config::PageContext& context, config::MouseRestart& restart)
    : context_(context), restart_(restart) {}

const DpiLevelState& AdvancedPage::Level(int level) const {
    return levels_[At(std::clamp(level, 1, config::kDpiLevelMax))];
}

std::string AdvancedPage::ValueText(int code) const {
    return code < kDpiStepCount ? context_.Texts().Text("Str" + std::to_string(300 + code)) : "";
}

std::uint8_t AdvancedPage::LevelsByte(int currentIndex) const {
    return Byte((levelCount_ - 1) * 16 + currentIndex);
}

void AdvancedPage::ShowDpi() {
    if (view_) view_->ShowDpi();
}

void AdvancedPage::ShowRate() {
    if (view_) view_->ShowReportRate();
}

void AdvancedPage::Refresh() {
    const config::ParameterSection& p = context_.Image().PageParameter();
    // A count or an index the levels do not have leaves the page as it was.
    if (const auto count = config::DpiLevelCount(p)) levelCount_ = *count;
    currentIndex_ = p[config::param::kDpiLevels] & 0x0F;
    for (DpiLevelState& level : levels_) level.marked = false;
    if (currentIndex_ < config::kDpiLevelMax) {
        selected_ = currentIndex_ + 1;
        levels_[static_cast<std::size_t>(currentIndex_)].marked = true;
    }
    for (int n = 1; n <= config::kDpiLevelMax; ++n) {
        DpiLevelState& level = levels_[At(n)];
        const std::uint8_t code = config::DpiValueCode(p, n);
        if (code != config::kDpiCodeEmpty) {
            level.litSteps = std::min(code + 1, kDpiStepCount);
            level.valueText = ValueText(code);
            level.code = code;
        }
        // Hidden for Sync, but kept in step all the same: the pages are written back from here.
        level.colour = config::DpiColour(p, n);
        level.swatch = ScreenColour(level.colour);
    }
    coloursShown_ = config::LedTypeOf(p) != config::LedType::Sync;
    ShowDpi();

    restartPending_ = false;
    rateChoice_ = config::ReportRateCode(p) + 1;
    enumeratedRate_ = ReportRateOfChoice(rateChoice_);
    ShowRate();
}

void AdvancedPage::ForgetMouse() {
    enumeratedRate_ = 0;
    restartPending_ = false;
}

void AdvancedPage::WriteBack(config::ParameterSection& p) const {
    // Without a current level the byte is left as it is, level count and all.
    if (selected_) {
        config::SetDpiLevelCount(p, levelCount_);
        config::SetCurrentDpiLevel(p, *selected_);
    }
    for (int n = 1; n <= config::kDpiLevelMax; ++n) {
        const DpiLevelState& level = levels_[At(n)];
        // A level without a value caption (codes 12 to 14, or none shown yet) goes back hidden.
        config::SetDpiValueCode(p, n,
                                level.code < kDpiStepCount ? level.code : config::kDpiCodeEmpty);
        config::SetDpiColour(p, n, level.colour);
    }
    if (ReportRateOfChoice(rateChoice_) != 0) config::SetReportRateCode(p, rateChoice_ - 1);
}

bool AdvancedPage::DPILevel_OnClick(int level) {
    if (level < 1 || level > config::kDpiLevelMax) return false;
    if (LevelOn(level) && levelCount_ == 1) return false;
    if (!LevelOn(level) && LevelOn(level - 1)) {
        ++levelCount_;
    } else if (LevelOn(level) && level == levelCount_) {
        --levelCount_;
        if (currentIndex_ == level - 1) {
            levels_[At(level)].marked = false;
            levels_[At(level - 1)].marked = true;
            selected_ = level - 1;
            currentIndex_ = level - 2;
        }
    }
    // Any other label changes nothing on the page, but the byte is sent all the same.
    ShowDpi();
    if (context_.ReadingDevice()) return false;
    context_.Pieces().WriteParameterPiece(config::param::kDpiLevels, LevelsByte(currentIndex_), 0,
                                          0, 1);
    return true;
}

bool AdvancedPage::CurrentDPI_OnClick(int level) {
    if (!LevelOn(level)) return false;
    for (DpiLevelState& l : levels_) l.marked = false;
    levels_[At(level)].marked = true;
    selected_ = level;
    currentIndex_ = level - 1;
    ShowDpi();
    if (context_.ReadingDevice()) return false;
    context_.Pieces().WriteParameterPiece(config::param::kDpiLevels, LevelsByte(currentIndex_), 0,
                                          0, 1);
    return true;
}

bool AdvancedPage::DpiValue_OnClick(int level, int step) {
    if (!LevelOn(level) || step < 1 || step > kDpiStepCount) return false;
    DpiLevelState& l = levels_[At(level)];
    l.litSteps = step;
    l.valueText = ValueText(step - 1);
    l.code = static_cast<std::uint8_t>(step - 1);
    ShowDpi();
    if (context_.ReadingDevice()) return false;
    // Worked out before the first write: clicks served while the mouse stores it may change the
    // page.
    const int odd = (level - 1) / 2 * 2 + 1;
    const std::uint8_t pair = Pair(levels_[At(odd)].code, levels_[At(odd + 1)].code);
    // The mouse takes up a new value only when its current level is moved away and back.
    const int away = currentIndex_ != 0 ? currentIndex_ - 1 : 1;
    const std::uint8_t first = LevelsByte(away), second = LevelsByte(currentIndex_);
    config::PieceWriter& pieces = context_.Pieces();
    pieces.WriteParameterPiece(Byte(config::param::DpiValueOffset(level)), pair, 0, 0, 1);
    pieces.WriteParameterPiece(config::param::kDpiLevels, first, 0, 0, 1);
    pieces.WriteParameterPiece(config::param::kDpiLevels, second, 0, 0, 1);
    return true;
}

bool AdvancedPage::DpiColour_OnClick(int level) {
    if (!LevelOn(level) || !coloursShown_) return false;
    DpiLevelState& l = levels_[At(level)];
    const auto chosen = context_.Colours().ChooseColour(ScreenColour(l.colour));
    if (!chosen) return false;
    l.colour = Intensities(*chosen);
    l.swatch = *chosen;
    ShowDpi();
    if (context_.ReadingDevice()) return false;
    const int pair = (level - 1) / 2;
    const config::Rgb odd = levels_[static_cast<std::size_t>(2 * pair)].colour;
    const config::Rgb even = levels_[static_cast<std::size_t>(2 * pair + 1)].colour;
    context_.Pieces().WriteParameterPiece(Byte(config::param::DpiColourPairOffset(pair)),
                                          Pair(odd.r, even.r), Pair(odd.g, even.g),
                                          Pair(odd.b, even.b), 3);
    return true;
}

RateResult AdvancedPage::ReportRate_OnClick(int choice) {
    if (ReportRateOfChoice(choice) == 0) return RateResult::Ignored;
    rateChoice_ = choice;
    ShowRate();
    if (context_.ReadingDevice()) return RateResult::Shown;
    config::ParameterSection& p = context_.Image().PageParameter();
    config::SetReportRateCode(p, choice - 1);
    // Only the rates above the one the mouse was read at need it to enumerate again.
    const int read = enumeratedRate_;
    restartPending_ = (choice == 2 && read == 125) ||
                      (choice == 3 && (read == 125 || read == 250)) ||
                      (choice == 4 && read != 1000);
    context_.Pieces().WriteParameterPiece(config::param::kModeFlags, p[config::param::kModeFlags],
                                          0, 0, 1);
    // The write let the window run: the mouse may have gone (which forgets the restart) or a
    // read may have begun.
    if (!restartPending_ || context_.ReadingDevice()) return RateResult::Sent;
    restartPending_ = false;
    // Without a mouse there is nothing to restart.
    if (!context_.Connected()) return RateResult::Sent;
    return restart_.RestartMouse() ? RateResult::RestartedBack : RateResult::RestartedGone;
}

}  // namespace kelv::settings
