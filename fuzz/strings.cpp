// ".strings" tables: what the reader accepts, written out again as a table, reads back the same.
#include "FuzzSupport.h"
#include "platform/foundation/StringsFile.h"

#include <cstdio>

namespace {

// Wraps text in double quotes for a ".strings" table, escaping the quote, the backslash, newline,
// return and tab by name; any other byte below 0x20 becomes \U with four hex digits, so byte 0x01
// gives \U0001; every other byte, non-ASCII included, is copied as it is.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                // Eight bytes hold the six characters of \U00XX and the terminating NUL.
                std::snprintf(escape, sizeof escape, "\\U%04X", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto table = stringsfile::parse({data, size});
    if (!table)
        return 0;
    // Starts with a comment, so the round trip also needs the reader to skip comments.
    std::string text = "/* written again */\n";
    for (const auto& [key, value] : *table)
        text += quoted(key) + " = " + quoted(value) + ";\n";
    auto back = stringsfile::parse({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    FUZZ_CHECK(back, "the table written again does not read back: " + back.error().message);
    // Equality holds only if the reader undoes each escape that quoted wrote.
    FUZZ_CHECK(*back == *table, "the table read back differs");
    return 0;
}
