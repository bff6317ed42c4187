#include "resources/bundle.h"

#include <gtest/gtest.h>

#include <string_view>

#include "resources/ascii.h"
#include "resources/string_table.h"

namespace kelv::res {
namespace {

TEST(Bundle, FindsDefaultImageWhateverTheCase) {
    for (const char* name : {"KELV731xData", "kelv731xdata", "KELV731XDATA"}) {
        auto found = Find(name);
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(found->size(), 768u) << name;
    }
}

TEST(Bundle, MissingNameThrowsWithUserText) {
    EXPECT_FALSE(Find("NoSuchThing").has_value());
    try {
        Get("NoSuchThing");
        FAIL() << "expected ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_STREQ(e.what(), "Resource NoSuchThing not found");
    }
}

TEST(MapStringTable, KeysIgnoreCaseAndAbsentIsEmpty) {
    MapStringTable t({{"Str022", "Not find the specified device"}});
    EXPECT_EQ(t.Text("str022"), "Not find the specified device");
    EXPECT_EQ(t.Text("Str023"), "");
}

// Only A..Z fold: the bytes of a UTF-8 name stay as they are whatever the locale would do.
TEST(AsciiLower, FoldsOnlyAsciiLetters) {
    const struct {
        std::string_view text, lower;
    } cases[] = {
        {"", ""},
        {"KELV731xData", "kelv731xdata"},
        {"@[`{AZaz", "@[`{azaz"},
        {"\xC3\x84\xC3\xA4 \xC4\xB0I", "\xC3\x84\xC3\xA4 \xC4\xB0i"},  // \u00C4\u00E4 \u0130I
        {std::string_view("A\0B", 3), std::string_view("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(AsciiLower(c.text), c.lower) << c.text;
}

}  // namespace
}  // namespace kelv::res
