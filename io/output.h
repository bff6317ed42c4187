// What the programs print: texts that came from a device or a file shown without the control
// characters that would act on a terminal, and standard output and error checked to the end.
#pragma once

#include <string>
#include <string_view>

namespace kelv::io {

// `text` with every control character (C0, DEL, and C1 as UTF-8) and every byte that is not
// part of UTF-8 shown as '?', so that it stays one piece of text on a terminal.
std::string Printable(std::string_view text);

// From here on, the program's exit flushes standard output and checks both streams, as written to
// through stdio or through std::cout and std::cerr: a write that failed ends the program with
// status 1, after "<program>: write error: <reason>" on standard error (nothing for a closed
// pipe, nor when standard error itself failed). Call once, first thing in main.
void CheckStandardStreamsAtExit(const char* program);

}  // namespace kelv::io
