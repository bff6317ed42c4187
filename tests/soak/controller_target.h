// The page controllers wired as the window wires them, without Qt: the link and the transfers
// over the virtual mouse, a page context over the link, and the window's steps between the
// pages (the read cycle, refreshing every page, page switches, writing the pages back).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "config/default_image.h"
#include "config/page_context.h"
#include "config/profile_files.h"
#include "config/transfer.h"
#include "device/device_link.h"
#include "device/virtual_mouse.h"
#include "keys/button_editor.h"
#include "keys/fire_aim_keys.h"
#include "keys/macro_assignments.h"
#include "macros/macro_page.h"
#include "resources/language.h"
#include "settings/advanced_page.h"
#include "settings/breathing_page.h"
#include "tests/soak/driver.h"

namespace kelv::soak {

// A clock that moves only when waited on.
class StepClock : public device::Clock {
  public:
    // Reports the counter as it stands. Only SleepMicros advances it, so code that polls for time
    // passing sees no change unless it also sleeps.
    std::uint64_t NowMicros() override { return now; }
    // Adds the whole wait at once and then calls onSleep: a wait of 500 micros moves now from 1000
    // to 1500, and the watcher sees it as one wait.
    void SleepMicros(std::uint64_t micros) override {
        now += micros;
        if (onSleep) onSleep();
    }
    // Starts above zero, and only SleepMicros changes it after that.
    std::uint64_t now = 1000;
    // Empty by default. WatchWaits installs RunSoak's counter here, so each sleep of the code
    // under test is counted within its step.
    std::function<void()> onSleep;
};

// Stands in for the window in the soak: RunSoak hands it the same ops it plays on the model and
// then compares the virtual mouse with the model's memory. It serves as its own host, link
// listener, transfer listener, mouse restarter and page context, so the page controllers it holds
// call straight back into it.
class ControllerTarget : public SoakTarget,
                         private device::Host,
                         private device::LinkListener,
                         private config::TransferListener,
                         private config::MouseRestart,
                         private config::PageContext {
  public:
    ControllerTarget(const SoakSetup& setup, std::filesystem::path dir);
    ~ControllerTarget() override;

    void Start() override;
    StepOutput Apply(const Op& op) override;
    device::VirtualMouse& Mouse() override { return mouse_; }
    // Replaces the clock's callback, and an empty function removes it. RunSoak passes an empty one
    // before the locals its watcher captured go away.
    void WatchWaits(std::function<void()> wait) override { clock_.onSleep = std::move(wait); }

  private:
    // config::PageContext
    config::ConfigImage& Image() override { return image_; }
    macros::MacroStore& Store() override { return store_; }
    const res::StringTable& Texts() const override { return texts_; }
    // Answers from reading_ rather than from the link, so it follows this target's own read cycle.
    bool ReadingDevice() const override { return reading_; }
    // Connection and layout are asked of the link each time rather than kept here.
    bool Connected() const override { return link_.Connected(); }
    device::Layout Layout() const override { return link_.CurrentLayout(); }
    config::PieceWriter& Pieces() override { return pieces_; }
    config::Prompt& Notices() override { return prompt_; }
    config::FileChooser& Files() override { return files_; }
    config::ColourChooser& Colours() override { return colours_; }

    // device::LinkListener
    void DeviceLost() override;
    void ReadCycleRequested() override;
    // config::TransferListener
    void PagesChanged() override { RefreshUI(); }
    void MacrosChanged() override { macroPage_.Reload(); }
    void BeforeMacroSave(config::ConfigImage&, macros::MacroStore&) override {
        macroPage_.BeforeMacroSave();
    }
    void ReadFinished() override;
    // config::MouseRestart
    bool RestartMouse() override { return transfer_.RestartMouse(); }

    void RefreshUI();
    void PageSwitch(ModelPage page);
    void WritePagesBack();
    void Replug();
    std::string WriteFile(const Bytes& bytes);
    std::optional<Bytes> ReadBack(const std::filesystem::path& path);

    // Members are constructed in the order they are declared, so a member built from another one
    // has to stay below it. The page controllers come last, after the image, store and link.
    SoakSetup setup_;
    std::filesystem::path dir_;
    StepClock clock_;
    res::LanguageTable texts_;
    device::VirtualMouse mouse_;
    device::VirtualHidPort port_;
    device::DeviceLink link_;
    config::TransferService transfer_;
    config::LinkPieceWriter pieces_;
    config::RecordingPrompt prompt_;
    config::ScriptedFileChooser files_;
    config::ScriptedColourChooser colours_;
    config::ConfigImage image_;
    macros::MacroStore store_;
    config::DefaultImage defaults_;
    // Set while a read cycle runs, and ReadingDevice reports it.
    bool reading_ = false;
    bool lostView_ = false;
    // Starts at Main.
    ModelPage page_ = ModelPage::Main;

    keys::FireAimKeys fireAim_;
    keys::ButtonEditor editor_;
    settings::AdvancedPage advanced_;
    settings::BreathingPage breathing_;
    keys::MacroAssignments assignments_;
    macros::MacroPage macroPage_;
    config::ProfileFiles profileFiles_;
    int fileCount_ = 0;
};

}  // namespace kelv::soak
