// An independent model of what the mouse holds and of the window state that decides what is
// written to it: plain bytes and plain fields, each edit written down from the rules of the
// pages, not from their controllers. Naming codes and encoding macro events come from the
// program's own libraries (keys/naming, macros/script); everything else is worked out here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/codes.h"
#include "macros/name_field.h"
#include "resources/string_table.h"

namespace kelv::soak {

using Bytes = std::vector<std::uint8_t>;
using Param = std::array<std::uint8_t, 104>;
using Profile = std::array<std::uint8_t, 145>;
using Area = std::array<std::uint8_t, 512>;

// What the mouse holds: its two sections and its packed macro area.
struct MouseMemory {
    Param param{};
    Profile profile{};
    Area area{};
    friend bool operator==(const MouseMemory&, const MouseMemory&) = default;
};

struct ModelMacro {
    macros::NameField name{};
    Bytes events;  // terminator included
};

enum class ModelPage { Main, Switch, Fixed, Advanced, Breathing, Macro };

struct FireBoxes {
    std::string repeat = "2";
    std::string delay = "16";
    bool continueFlag = false;
};

struct Colour {
    int r = 0, g = 0, b = 0;
};

// The window (or one kelvctl command) working on a mouse. Piece writes go to `mouse` unless
// `piecesReachMouse` is off (kelvctl's macro commands keep them in the page copy).
class ModelWindow {
  public:
    ModelWindow(MouseMemory& mouse, const res::StringTable& texts, std::uint16_t packedBase);

    // --- whole transfers ---
    void StartWithoutMouse(const Bytes& image);  // InitNoDevice
    void ReadMouse();                            // the read cycle after identification
    void LoseMouse();                            // DeviceLost
    void Reset(const Bytes& image);              // Btn_Reset_0Click on a connected mouse
    // Save Profile: the file's bytes, or nullopt while no mouse is connected.
    std::optional<Bytes> SaveProfile();
    // Load Profile: false (nothing changed) for a file of another storage kind. A short file
    // leaves the bytes it lacks as they were.
    bool LoadProfile(const Bytes& file);
    void SaveMacros();

    // --- page switches ---
    void SwitchPage(ModelPage page);

    // --- key page ---
    void AssignFunction(int k, int tag);
    void AssignCombination(int k, const std::string& text, const std::string& code);
    void AssignMacro(int k, int row);

    // --- Advanced page ---
    void DpiLevelClick(int level);
    void DpiCurrentClick(int level);
    void DpiValueClick(int level, int step);
    void DpiColourClick(int level, std::optional<Colour> picked);
    void RateClick(int choice);
    void AimClick(int step);
    // Text typed into a box (the change handler runs), then the box is left.
    void TypeRepeat(int fireKey, const std::string& text);
    void TypeDelay(int fireKey, const std::string& text);
    void ToggleContinue(int fireKey);

    // --- Breathing Light page ---
    void LedModeClick(int mode);
    void FallClick(int step);
    void LedColourClick(int colour, std::optional<Colour> picked);

    // --- Macro page ---
    void SelectMacro(int row);
    void NewMacro(const std::string& name);
    void RenameMacro(const std::string& name);
    void DeleteMacro();
    void ClearMacro(bool yes);
    void DeleteEvent(int item);
    void InsertDelay(int item, bool after, const std::string& field);
    void ImportOne(const Bytes& file);
    std::optional<Bytes> ExportOne() const;

    // --- what the driver needs to choose sensible edits ---
    int MacroCount() const { return static_cast<int>(macros_.size()); }
    int EventCount() const;
    ModelPage CurrentPage() const { return page_; }
    int LevelCount() const { return levelCount_; }
    bool Connected() const { return connected_; }
    const std::string& Caption(int k) const { return captions_[static_cast<std::size_t>(k - 1)]; }
    std::string MacroName(int row) const;
    int TotalLength() const;
    Area BuildArea() const;

    // --- what kelvctl's commands start from: the mouse's sections, and its macros if asked ---
    void StartCommand(bool withMacros);
    // The profile's page as last shown (fire and AIM commands): its captions without loading.
    void CommandProfile(int p);
    void CommandShowProfile(int p) { ShowProfile(p); }
    void CommandLoadFireAim(int p);  // as the button command loads the fire and AIM settings
    void CommandRefreshFire() { RefreshFireKey(); }
    void CommandSetFire(int fireKey, const FireBoxes& boxes);
    void LeaveProfiles() { edited_ = 0; }
    bool ProfileNames(int p, std::string_view key);  // a button of profile p is named `key`
    bool Enabled(int k) const { return enabled_[static_cast<std::size_t>(k - 1)]; }
    const FireBoxes& Box(int fireKey) const { return fire_[static_cast<std::size_t>(fireKey - 1)]; }
    int ScriptLength(int row) const;  // events of a macro as its script lists them

    bool piecesReachMouse = true;
    // `Key_Profile` can be chosen (the Main page sets it, the Switch page clears it).
    bool profileKeyAllowed = false;

  private:
    std::string T(std::string_view key) const { return texts_.Text(key); }
    // Piece writes and the slot step every assignment ends with.
    void ParamPiece(int offset, std::initializer_list<int> bytes);
    void WriteKeySlot(int p, int k, const keys::KeyFunctionCode& code);
    keys::KeyFunctionCode Code(int p, int k) const;
    // Naming a code; fire codes load their settings into the fire boxes when `load`.
    std::string Name(int p, int k, bool load);
    std::string NameOf(const keys::KeyFunctionCode& code, bool load);
    std::uint16_t Address(int row) const;
    keys::KeyFunctionCode MacroCode(int row) const;

    void ShowProfile(int p);
    void RefreshAll();  // RefreshUI
    void RefreshDpi();
    void RefreshLighting();
    void RefreshFireKey();
    void RefreshAimKey();
    void NameAll();
    void WritePagesBack();  // UIToDataBuf
    void ParseArea(const Area& area);

    bool LastLeftKey(int k) const;
    bool Editable(int k) const;
    void SettingFireKey();
    bool SettingAimKey();
    void FireChanged();
    std::optional<keys::KeyFunctionCode> FireCode(int fireKey) const;

    // The upkeep of macro buttons around a change of the library.
    struct Entry {
        int row;
        std::string name;
        std::uint16_t address;
    };
    std::vector<Entry> Entries() const;
    void BeforeChange(bool byName);
    // `rowAfter(row)`: where the macro of a row before the change is now (-1: gone).
    template <typename Map>
    void AfterChange(Map rowAfter, bool send);
    void LoadScript();
    bool StoreScript(const std::vector<std::string>& lines);

    MouseMemory& mouse_;
    const res::StringTable& texts_;
    std::uint16_t base_;
    Param pageParam{};
    Profile pageProfile{};
    // The device side: the sections as last read, loaded, restored or stored for saving.
    Param deviceParam{};
    Profile deviceProfile{};
    bool connected_ = true;
    bool reading_ = false;
    bool lostView_ = false;
    ModelPage page_ = ModelPage::Main;

    // key page
    std::array<std::string, 12> captions_;
    std::array<bool, 12> enabled_{};
    int shown_ = 0;   // profile of the captions, 0 before any
    int edited_ = 0;  // profile being edited on a key page; 0 elsewhere

    // Advanced page
    int levelCount_ = 8;
    int currentIndex_ = 0;
    std::optional<int> selectedLevel_;
    std::array<int, 8> dpiCodes_{15, 15, 15, 15, 15, 15, 15, 15};
    std::array<Colour, 8> dpiColours_{};
    int rateChoice_ = 0;
    int enumeratedRate_ = 0;
    std::array<FireBoxes, 3> fire_{};
    std::optional<int> aimLevel_;

    // Breathing Light page
    std::optional<int> ledType_;  // bits 7-6 of LedMode: 0 RGB, 1 Sync, 2-3 NT
    std::optional<int> ledMode_;
    int fallStep_ = 1;
    bool fallEnabled_ = true;
    std::array<Colour, 7> ledColours_{};

    // Macro page
    std::vector<ModelMacro> macros_;
    std::optional<int> selected_;
    std::vector<std::string> script_;  // mode line first
    std::vector<Entry> before_;
    std::array<bool, 24> marks_{};
};

}  // namespace kelv::soak
