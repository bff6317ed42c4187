// Macro scripts read back from text, as kelvctl macro set takes them.
#include "macros/script_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelv::macros {
namespace {

TEST(ScriptText, TakesWhatTheDecoderPrints) {
    const std::vector<std::uint8_t> events = {0x81, 0x01, 0xFE, 0x01, 0x00, 0x82, 0x04, 0xA1,
                                              0x21, 0xFD, 0x07, 0x02, 0x04, 0x01, 0x01, 0x00};
    const MacroScript decoded = RefreshMacroList(events, [](std::uint8_t) { return "A"; }).script;
    std::string text;
    for (const std::string& line : decoded.Lines()) text += line + "\r\n";
    std::string error;
    const auto script = ParseScriptText(text, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(*script, decoded);
    EXPECT_EQ(MacroListToBin(*script), events);
}

TEST(ScriptText, NamesTheFirstLineThatIsNotOneEvent) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "line 1: no mode line"},
        {"0 5\n", "line 1: \"0 5\" is not a mode line"},
        {"01x\n", "line 1: \"01x\" is not a mode line"},
        {"00\n0 65536\n", "line 2: \"0 65536\" is not one event: a delay is 0..65535 ms"},
        {"00\n0 -1\n", "line 2: \"0 -1\" is not one event"},
        {"00\n0 5\n\n0 6\n", "line 3: \"\" is not one event"},
        {"00\n3 A CODE:8204\n", "line 2: \"3 A CODE:8204\" is not one event: an event line"},
        {"00\n1 A CODE:82G4\n", "line 2: \"1 A CODE:82G4\" is not one event: its code"},
        {"00\n1 A CODE:0000\n", "its code is not one event record"},
        {"00\n1 A CODE:FE01\n", "its code is not one event record"},
        {"00\n1 A CODE:0204\n",
         "line 2: \"1 A CODE:0204\" is not one event: its code is a release"},
        {"00\n2 LeftKey CODE:00A1\n", "its code is a press, the line a release"},
        {"00\n1 A 8204\n", "ends in \" CODE:\""},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseScriptText(text, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(ScriptText, ModeLinesAndAnEmptyMacro) {
    for (const char* text : {"00", "10\n", "0150\n", "0165535"}) {
        std::string error;
        const auto script = ParseScriptText(text, error);
        ASSERT_TRUE(script) << text << ": " << error;
        EXPECT_EQ(MacroListToBin(*script), std::vector<std::uint8_t>{0x00});
    }
}

}  // namespace
}  // namespace kelv::macros
