// With KELV_TRACE set, milestones go to stdout with a wall-clock time in milliseconds, and
// controls that appear with their rectangle, for the smoke test and the benchmark scripts.
#pragma once

class QWidget;

namespace kelv::app {

// "<what> <ms>"
void Trace(const char* what);
// "rect <name> <x> <y> <w> <h>" in the coordinates of the control's window, for `control` and
// every named child of it.
void TraceRects(const QWidget* control);

}  // namespace kelv::app
