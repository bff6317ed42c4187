// The window to assistive technology (AT-SPI on Linux, through Qt): every skinned control as an
// object with its role, its name in the current language, its state and its actions, taken
// from FocusKeys; the page groups, option groups, menus and dialogs show only what means
// something (no pictures, covers or hidden state). Qt asks for these objects only while
// assistive technology listens, so nothing is made at start-up.
#pragma once

namespace kelv::app {

// Registers the factory of the window's accessible objects with Qt (once per process).
void InstallAccessibility();

}  // namespace kelv::app
