// The window's side of what page controllers take: the page context over the window's own
// state.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "app/pages/page_host.h"
#include "app/services.h"
#include "config/page_context.h"
#include "device/device_link.h"

namespace kelv::app {

// The mouse's piece writes, saying so when the mouse refuses one and stays on the bus: the page
// then shows a change the mouse does not hold. The writes of one click come within a few
// hundred milliseconds and get one notice; a mouse that left is the presence timer's to report.
class NoticingPieceWriter : public config::PieceWriter {
  public:
    NoticingPieceWriter(device::DeviceLink& link, device::Clock& clock,
                        std::function<void()> notice)
        : link_(link), pieces_(link), clock_(clock), notice_(std::move(notice)) {}
    bool WriteParameterPiece(std::uint8_t offset, std::uint8_t d0, std::uint8_t d1, std::uint8_t d2,
                             std::uint8_t count) override {
        return Noticed(pieces_.WriteParameterPiece(offset, d0, d1, d2, count));
    }
    bool WriteProfilePiece(std::uint8_t offset, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                           std::uint8_t b3) override {
        return Noticed(pieces_.WriteProfilePiece(offset, b0, b1, b2, b3));
    }

    // Says that the mouse refused a change, unless it left or has just been said to refuse.
    void Refused();

  private:
    static constexpr std::uint64_t kQuietMicros = 2'000'000;
    bool Noticed(bool accepted) {
        if (!accepted) Refused();
        return accepted;
    }

    device::DeviceLink& link_;
    config::LinkPieceWriter pieces_;
    device::Clock& clock_;
    std::function<void()> notice_;
    std::optional<std::uint64_t> lastNotice_;
};

// References to the window's members, so a language switch, a read in progress or a lost
// mouse is seen at once.
class WindowContext : public config::PageContext, public config::Prompt {
  public:
    WindowContext(config::ConfigImage& image, macros::MacroStore& store,
                  const res::StringTable& texts, const bool& readingDevice,
                  device::DeviceLink& link, device::Clock& clock, app::Prompt& prompt,
                  const QString& title, config::FileChooser& files, config::ColourChooser& colours)
        : image_(image),
          store_(store),
          texts_(texts),
          readingDevice_(readingDevice),
          link_(link),
          pieces_(link, clock, [this] { Message("Str451"); }),
          prompt_(prompt),
          title_(title),
          files_(files),
          colours_(colours) {}

    config::ConfigImage& Image() override { return image_; }
    macros::MacroStore& Store() override { return store_; }
    const res::StringTable& Texts() const override { return texts_; }
    bool ReadingDevice() const override { return readingDevice_; }
    bool Connected() const override { return link_.Connected(); }
    device::Layout Layout() const override { return link_.CurrentLayout(); }
    config::PieceWriter& Pieces() override { return pieces_; }
    config::Prompt& Notices() override { return *this; }
    config::FileChooser& Files() override { return files_; }
    config::ColourChooser& Colours() override { return colours_; }
    void Message(std::string_view key) override;
    void MessageText(std::string_view text) override;
    void Message(std::string_view key, std::string_view followedBy) override;
    bool Ask(std::string_view key) override;
    // For transfers that do not go through Pieces(): the mouse refused some of their reports.
    void NoticeRefusal() { pieces_.Refused(); }

  private:
    config::ConfigImage& image_;
    macros::MacroStore& store_;
    const res::StringTable& texts_;
    const bool& readingDevice_;
    device::DeviceLink& link_;
    NoticingPieceWriter pieces_;
    app::Prompt& prompt_;
    const QString& title_;
    config::FileChooser& files_;
    config::ColourChooser& colours_;
};

}  // namespace kelv::app
