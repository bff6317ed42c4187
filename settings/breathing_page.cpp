/*
 * Holds the lighting page's state (LED mode, fall time and LED colours) and draws it through the
 * view; LedModeOffered decides which modes each lighting type allows. Refresh loads the state from
 * the page copy and remembers the type, and mode clicks need that type. Each click updates the
 * state and shows it, then sends its bytes as a parameter piece unless a device read is in
 * progress. WriteBack later puts the state into the page copy.
 */
#include "settings/breathing_page.h"

#include "settings/advanced_page.h"

namespace kelv::settings {
namespace {

std::size_t At(int colour) {
    return static_cast<std::size_t>(colour - 1);
}

}  // namespace

bool LedModeOffered(config::LedType type, int mode) {
    // Modes outside 0..kLedModeMax are refused for every type; inside it, RGB offers all, Sync
    // only 0 to 2, NT all but 4.
    if (mode < 0 || mode > kLedModeMax) return false;
    switch (type) {
        case config::LedType::RGB:
            return true;
        case config::LedType::Sync:
            return mode <= 2;
        case config::LedType::NT:
            return mode != 4;
    }
    return false;
}

std::vector<int> LedModesOffered(config::LedType type) {
    std::vector<int> modes;
    for (int m = 0; m <= kLedModeMax; ++m)
        if (LedModeOffered(type, m)) modes.push_back(m);
    return modes;
}

BreathingPage::BreathingPage(config::PageContext& context) : context_(context) {}

config::Rgb BreathingPage::Colour(int colour) const {
    return colour >= 1 && colour <= config::kLedColourCount ? colours_[At(colour)] : config::Rgb{};
}

config::Rgb BreathingPage::Swatch(int colour) const {
    return colour >= 1 && colour <= config::kLedColourCount ? swatches_[At(colour)] : config::Rgb{};
}

void BreathingPage::Show() {
    if (view_) view_->ShowLighting();
}

void BreathingPage::Refresh() {
    const config::ParameterSection& p = context_.Image().PageParameter();
    ledType_ = config::LedTypeOf(p);
    const int mode = config::LightingMode(p);
    // A mode the type does not offer selects nothing, so that writing the pages back leaves it.
    selected_ = LedModeOffered(*ledType_, mode) ? std::optional<int>(mode) : std::nullopt;
    // The fall time answers for any mode but 0, even a mode the type does not offer.
    fallEnabled_ = mode != 0;
    fallStep_ = config::FallTimeStep(p);
    coloursShown_ = *ledType_ != config::LedType::Sync;
    // Hidden for Sync, but kept in step all the same: the pages are written back from here.
    for (int c = 1; c <= config::kLedColourCount; ++c) {
        colours_[At(c)] = config::LedColour(p, c - 1);
        swatches_[At(c)] = ScreenColour(colours_[At(c)]);
    }
    Show();
}

void BreathingPage::ForgetMouse() {
    ledType_.reset();
}

void BreathingPage::WriteBack(config::ParameterSection& p) const {
    // A mouse that left took the type with it: the mode byte stays as it is.
    if (ledType_ && selected_ && LedModeOffered(*ledType_, *selected_)) {
        const int m = *selected_;
        std::uint8_t& mode = p[config::param::kLedMode];
        switch (*ledType_) {
            case config::LedType::RGB:
                // RGB: the whole byte becomes the mode, clearing the high nibble.
                mode = static_cast<std::uint8_t>(m);
                break;
            case config::LedType::Sync:
                // Sync: the high nibble is 0x4, so mode 2 gives 0x42.
                mode = static_cast<std::uint8_t>(0x40 | m);
                break;
            case config::LedType::NT:
                // NT: the page copy's high nibble is kept, so 0x83 with mode 1 gives 0x81.
                mode = static_cast<std::uint8_t>((mode & 0xF0) | m);
                break;
        }
    }
    config::SetFallTimeStep(p, fallStep_);
    for (int c = 1; c <= config::kLedColourCount; ++c)
        config::SetLedColour(p, c - 1, colours_[At(c)]);
}

bool BreathingPage::RGBMode_OnClick(int mode) {
    // ForgetMouse clears the type, so mode clicks are refused until the next Refresh.
    if (!ledType_ || !LedModeOffered(*ledType_, mode)) return false;
    selected_ = mode;
    fallEnabled_ = mode != 0;
    Show();
    if (context_.ReadingDevice()) return false;
    // The type's bits and the rest of the high nibble stay as the page copy holds them.
    const int led = context_.Image().PageParameter()[config::param::kLedMode];
    // The page copy is not changed here; WriteBack puts the mode into it.
    context_.Pieces().WriteParameterPiece(config::param::kLedMode,
                                          static_cast<std::uint8_t>((led & 0xF0) | mode), 0, 0, 1);
    return true;
}

bool BreathingPage::FallTime_OnClick(int step) {
    if (step < 1 || step > kFallStepCount || !fallEnabled_) return false;
    fallStep_ = step;
    Show();
    if (context_.ReadingDevice()) return false;
    // Step n is sent as 5 * n (step 3 gives 15) in both bytes of the piece; the page copy gets it
    // only at kFallTime + 1.
    const auto value = static_cast<std::uint8_t>(5 * step);
    context_.Image().PageParameter()[config::param::kFallTime + 1] = value;
    context_.Pieces().WriteParameterPiece(config::param::kFallTime, value, value, 0, 2);
    return true;
}

bool BreathingPage::LedColour_OnClick(int colour) {
    if (colour < 1 || colour > config::kLedColourCount || !coloursShown_) return false;
    // The dialog opens on the swatch, the screen colour last picked or derived from the stored
    // intensities.
    const auto chosen = context_.Colours().ChooseColour(swatches_[At(colour)]);
    if (!chosen) return false;
    swatches_[At(colour)] = *chosen;
    // Kept and sent as 4-bit intensities: a screen component of 200 becomes 200 * 15 / 255 = 11.
    const config::Rgb c = Intensities(*chosen);
    colours_[At(colour)] = c;
    Show();
    if (context_.ReadingDevice()) return false;
    // Red, green and blue go as three bytes to the offset of the colour's 0-based index.
    context_.Pieces().WriteParameterPiece(
        static_cast<std::uint8_t>(config::param::LedColourOffset(colour - 1)), c.r, c.g, c.b, 3);
    return true;
}

}  // namespace kelv::settings
