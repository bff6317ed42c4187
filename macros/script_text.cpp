/*
 * Parses text into a MacroScript and checks every line before accepting any: the first must be a
 * mode line, the rest single events. A press or release line is checked by encoding it alone
 * behind a "00" mode line with MacroListToBin and reading the first byte of the result. The press
 * and release check therefore follows the same rules as encoding. The first bad line ends parsing
 * with an error that gives its number.
 */
#include "macros/script_text.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace kelv::macros {
namespace {

bool Digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool DelayText(std::string_view text) {
    unsigned value = 0;
    // Digits rules out signs, spaces and empty text, and ec rejects values too large for unsigned.
    // The range check then limits the value to 0..65535, so "65535" passes and "65536" fails.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return Digits(text) && ec == std::errc() && end == text.data() + text.size() && value <= 0xFFFF;
}

bool ModeLineText(std::string_view line) {
    // Mode lines are exactly "00" or "10", or "01" followed directly by a delay, e.g. "01250".
    return line == "00" || line == "10" || (line.starts_with("01") && DelayText(line.substr(2)));
}

// Why an event line is not one event; empty when it is.
std::string EventError(std::string_view line) {
    if (line.size() < 2 || line[1] != ' ') return "not an event line";
    switch (KindOfEventLine(line)) {
        case LineKind::kDelay:
            return DelayText(line.substr(2)) ? "" : "a delay is 0..65535 ms";
        case LineKind::kPress:
        case LineKind::kRelease:
            break;
        case LineKind::kInvalid:
            return "an event line begins with 0 (delay), 1 (press) or 2 (release)";
    }
    constexpr std::string_view kTag = " CODE:";
    // The tag begins ten characters from the end, leaving four for the code; in "1 A CODE:8204"
    // the tag starts at size-10. The bound of 12 also keeps the two-character head apart from that
    // tail.
    if (line.size() < 2 + 10 || line.substr(line.size() - 10, kTag.size()) != kTag)
        return "a press or release line ends in \" CODE:\" and four hexadecimal digits";
    // The encoding of this line alone is taken as not one record when fewer than two bytes come
    // back.
    const std::vector<std::uint8_t> bytes = MacroListToBin(MacroScript({"00", std::string(line)}));
    if (bytes.size() < 2) return "its code is not one event record";
    // Bit 7 of the record's first byte marks a press, and it must agree with the line's leading
    // '1' (press) or '2' (release).
    const bool press = (bytes[0] & 0x80) != 0;
    if (press != (line[0] == '1'))
        return press ? "its code is a press, the line a release"
                     : "its code is a release, the line a press";
    return {};
}

std::string Quote(std::string_view line) {
    return "\"" + std::string(line) + "\"";
}

}  // namespace

std::optional<MacroScript> ParseScriptText(std::string_view text, std::string& error) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Text is split at '\n' and a trailing '\r' is dropped. Because the loop stops once the
        // remaining text is empty, "00\n" gives one line, not two.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // Only empty text gets here; any non-empty text, even "\n", yields at least one line.
    if (lines.empty()) {
        error = "line 1: no mode line (00, 10 or 01 and a delay)";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        if (i == 0) {
            if (!ModeLineText(lines[0])) {
                error = where + Quote(lines[0]) + " is not a mode line (00, 10 or 01 and a delay)";
                return std::nullopt;
            }
            continue;
        }
        const std::string why = EventError(lines[i]);
        if (!why.empty()) {
            error = where + Quote(lines[i]) + " is not one event: " + why;
            return std::nullopt;
        }
    }
    return MacroScript(std::move(lines));
}

}  // namespace kelv::macros
