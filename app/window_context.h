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

// Says when the mouse refuses a change and stays on the bus: the page then shows a change the
// mouse does not hold. The writes of one click come within a few hundred milliseconds and get
// one notice; a mouse that left is the presence timer's to report.
class RefusalNotice {
  public:
    RefusalNotice(device::DeviceLink& link, device::Clock& clock, std::function<void()> notice)
        : link_(link), clock_(clock), notice_(std::move(notice)) {}
    void Refused();

  private:
    static constexpr std::uint64_t kQuietMicros = 2'000'000;
    device::DeviceLink& link_;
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
          refusal_(link, clock, [this] { Message("Str451"); }),
          pieces_(link,
                  [this](bool accepted) {
                      if (!accepted) refusal_.Refused();
                  }),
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
    void NoticeRefusal() { refusal_.Refused(); }

  private:
    config::ConfigImage& image_;
    macros::MacroStore& store_;
    const res::StringTable& texts_;
    const bool& readingDevice_;
    device::DeviceLink& link_;
    RefusalNotice refusal_;
    config::LinkPieceWriter pieces_;
    app::Prompt& prompt_;
    const QString& title_;
    config::FileChooser& files_;
    config::ColourChooser& colours_;
};

}  // namespace kelv::app
