// The few words of the window's own that say what a control is to a screen reader, where the
// language tables hold no caption for it (most of the pages' texts are drawn into the pictures).
// One row per word, in the three languages; %1, %2 are filled in by the caller.
#pragma once

#include <QString>

namespace kelv::app {

enum class Word {
    ButtonNamed,       // "Button %1: %2"
    ButtonFunctions,   // the menu of button %1
    DpiLevel,          // "DPI level %1"
    DpiCurrent,        // "%1: current level" (the DPI level's name)
    DpiValue,          // "%1: %2 DPI"
    ColourOf,          // "%1 colour: %2" (a DPI level's)
    AimDpi,            // "AIM DPI: %1 DPI"
    ReportRate,        // "Report Rate: %1 Hz"
    FireRepeat,        // "%1 repeat count" (the fire key's name)
    FireDelay,         // "%1 delay (ms)"
    FireContinue,      // "%1 continuous"
    PointerSpeed,      // "Pointer Speed: %1"
    DoubleClickSpeed,  // "Double-Click Speed: %1"
    ScrollLines,       // "Scroll Lines: %1"
    LightingOff,       // "Lighting Mode: Off"
    LightingMode,      // "Lighting Mode: Mode %1"
    LightColour,       // "Light colour %1: %2"
    StepTime,          // "Breathing Step Time: %1"
    MacroList,
    MacroEvents,
    Recording,
    WebPage,  // "Web page: %1"
    Close,
    CombinationHelp,  // how the combination box takes keys
};

// The word in language 1 (Simplified Chinese), 2 (Traditional Chinese) or 3 (English); any
// other language number gives the English one.
QString Words(Word word, int language);

}  // namespace kelv::app
