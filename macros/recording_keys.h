// The program's key tables (keys/key_tables.h) in the form the recorder takes them.
#pragma once

#include "macros/recorder.h"

namespace kelv::macros {

RecorderKeyTables RecordingKeyTables();

}  // namespace kelv::macros
