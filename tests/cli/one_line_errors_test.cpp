// kelvctl's errors stay one line when they quote what they were given, line breaks and all.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/device/test_support.h"

namespace kelv::cli {
namespace {

TEST(OneLineErrors, ControlCharactersOfAQuotedArgumentShowAsQuestionMarks) {
    const struct {
        std::vector<std::string> args;
        std::string quoted;
        int status;  // 2: the line is wrong; 1: what it names is
    } cases[] = {
        {{"set", "button", "3", "middle\nkey"}, "middle?key", 2},
        {{"set", "button", "3", "macro:a\r\nb"}, "a??b", 1},
        {{"load", "/nonexistent\n/p.bin"}, "/nonexistent?/p.bin", 1},
        {{"set", "dpi", "2", "16\t00"}, "16?00", 2},
        {{"dump", "--bogus\x1b[2J"}, "--bogus?[2J", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoted);
        std::vector<std::string> line{"--virtual-mouse"};
        line.insert(line.end(), c.args.begin(), c.args.end());
        std::ostringstream out, err;
        kelv::device::testing::FakeClock clock;
        EXPECT_EQ(cli::Run(line, out, err, clock), c.status);
        EXPECT_TRUE(err.str().starts_with("kelvctl: ")) << err.str();
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
        EXPECT_NE(err.str().find(c.quoted), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace kelv::cli
