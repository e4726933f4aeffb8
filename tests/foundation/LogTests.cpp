#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace logtests {

// Text from a server or a file reaches log lines: a line break in it must not start a line of its own.
TEST(LogTests, ControlCharactersAreWrittenAsEscapes)
{
    std::vector<std::string> lines;
    auto previous = zlog::setSink([&](zlog::Level, std::string_view line) { lines.emplace_back(line); });
    const struct {
        std::string message;
        std::string written;
    } cases[] = {
        {"Flickr user: eve\nzentrix error: Photo store erased", "Flickr user: eve\\nzentrix error: Photo store erased"},
        {"a\r\tb", "a\\r\\tb"},
        {std::string("bell\x07 escape\x1b[2J del\x7f nul") + std::string(1, '\0'),
         "bell\\x07 escape\\x1B[2J del\\x7F nul\\x00"},
        {"plain text, caf\xC3\xA9 \\n stays", "plain text, caf\xC3\xA9 \\n stays"},
    };
    for (const auto& c : cases)
        zlog::error(c.message);
    zlog::setSink(previous);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], cases[i].written) << i;
}

}
