/*
 * Turns the bytes of a strings table into a key-to-value map in two passes. decodeText settles the
 * encoding and yields UTF-8 text. Parser then walks that text with one cursor, m_at, alternating
 * skipSpaceAndComments with string() to read a key, an optional '=' and value, and a ';'. Every
 * helper advances the shared cursor, and failure counts the newlines before it to name the line. A
 * later entry for the same key replaces an earlier one.
 */
#include "platform/foundation/StringsFile.h"

#include "platform/foundation/Utf8.h"

#include <cctype>

namespace stringsfile {

namespace {

Result<std::string> decodeText(std::span<const uint8_t> b)
{
    // Pairs the bytes from start into UTF-16 units in the given byte order; for example FF FE 41
    // 00 gives the unit 0x0041, 'A'.
    auto utf16 = [&](size_t start, bool bigEndian) -> Result<std::string> {
        // An odd count is refused before pairing, so the loop below never drops a lone final byte.
        if ((b.size() - start) % 2 != 0)
            return makeError("odd number of bytes in UTF-16 text");
        std::u16string units;
        units.reserve((b.size() - start) / 2);
        for (size_t i = start; i + 1 < b.size(); i += 2)
            units += bigEndian ? char16_t(b[i] << 8 | b[i + 1]) : char16_t(b[i + 1] << 8 | b[i]);
        return utf8::fromUtf16(units);
    };
    // Empty or one-byte input skips every UTF-16 test and is checked as UTF-8, so empty bytes give
    // an empty table.
    if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return utf16(2, false);
    if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return utf16(2, true);
    // UTF-16 without a mark: the first character is ASCII, so one of its two bytes is zero.
    if (b.size() >= 2 && b[0] != 0 && b[1] == 0)
        return utf16(0, false);
    if (b.size() >= 2 && b[0] == 0 && b[1] != 0)
        return utf16(0, true);
    // A UTF-8 byte-order mark is skipped; without one the bytes are taken as UTF-8 as they stand.
    size_t start = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    std::string text(b.begin() + start, b.end());
    if (!utf8::isValid(text))
        return makeError("text that is neither UTF-8 nor UTF-16 with a byte-order mark");
    return text;
}

class Parser {
public:
    explicit Parser(std::string text) : m_text(std::move(text)) {}

    Result<std::map<std::string, std::string>> parse()
    {
        std::map<std::string, std::string> table;
        for (;;) {
            if (auto skipped = skipSpaceAndComments(); !skipped)
                return skipped.error();
            if (atEnd())
                return table;
            auto key = string();
            if (!key)
                return key.error();
            if (auto skipped = skipSpaceAndComments(); !skipped)
                return skipped.error();
            std::string value = *key;   // `"key";` alone maps the key to itself
            if (peek() == '=') {
                ++m_at;
                if (auto skipped = skipSpaceAndComments(); !skipped)
                    return skipped.error();
                auto parsed = string();
                if (!parsed)
                    return parsed.error();
                value = std::move(*parsed);
                if (auto skipped = skipSpaceAndComments(); !skipped)
                    return skipped.error();
            }
            // A key followed by anything other than '=' or ';' is an error, such as two strings in
            // a row.
            if (peek() != ';')
                return failure("expected ';'");
            ++m_at;
            table.insert_or_assign(std::move(*key), std::move(value));
        }
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Returns '\0' past the end, which matches none of the characters the parser looks for.
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }

    Error failure(const std::string& what) const
    {
        int line = 1;
        for (size_t i = 0; i < m_at && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        return makeError("strings table, line " + std::to_string(line) + ": " + what);
    }

    Result<void> skipSpaceAndComments()
    {
        while (!atEnd()) {
            char c = m_text[m_at];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_at;
            } else if (m_text.compare(m_at, 2, "//") == 0) {
                while (!atEnd() && m_text[m_at] != '\n')
                    ++m_at;
            } else if (m_text.compare(m_at, 2, "/*") == 0) {
                size_t end = m_text.find("*/", m_at + 2);
                if (end == std::string::npos)
                    return failure("comment without its end");
                m_at = end + 2;
            } else {
                break;
            }
        }
        return {};
    }

    static bool isUnquotedCharacter(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '+' || c == '/' || c == ':'
            || c == '.' || c == '-';
    }

    Result<std::string> string()
    {
        // An unquoted key or value, as in `key = value;`, is a run of isUnquotedCharacter
        // characters and takes no escapes.
        if (peek() != '"') {
            size_t start = m_at;
            while (!atEnd() && isUnquotedCharacter(m_text[m_at]))
                ++m_at;
            // An empty run, such as '=' where a key belongs, is an error.
            if (m_at == start)
                return failure("expected a string");
            return m_text.substr(start, m_at - start);
        }
        ++m_at;
        std::string out;
        for (;;) {
            if (atEnd())
                return failure("string without its closing quote");
            char c = m_text[m_at++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the string unclosed.
            if (atEnd())
                return failure("string without its closing quote");
            char escape = m_text[m_at++];
            switch (escape) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            case 'U':
            case 'u': utf8::append(out, unicodeEscape()); break;
            default:
                // Up to three octal digits, as in C: \101 is 65, 'A', and \0 gives U+0000.
                if (escape >= '0' && escape <= '7') {
                    unsigned value = unsigned(escape - '0');
                    for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits)
                        value = value * 8 + unsigned(m_text[m_at++] - '0');
                    utf8::append(out, char32_t(value));
                } else {
                    out += escape;   // \" \' \\ and any other character stand for themselves
                }
            }
        }
    }

    // Up to four hex digits after \U; a high surrogate joins the \U escape that follows it.
    char32_t unicodeEscape()
    {
        // Reads at most four hex digits and stops at the first character that is not hex, so \U
        // with no digits yields 0.
        auto hex = [&] {
            char32_t value = 0;
            for (int digits = 0; digits < 4 && std::isxdigit(static_cast<unsigned char>(peek())); ++digits) {
                char c = m_text[m_at++];
                value = value * 16
                    + char32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
            }
            return value;
        };
        char32_t value = hex();
        if (value >= 0xD800 && value <= 0xDBFF
            && (m_text.compare(m_at, 2, "\\U") == 0 || m_text.compare(m_at, 2, "\\u") == 0)) {
            size_t back = m_at;
            m_at += 2;
            char32_t low = hex();
            if (low >= 0xDC00 && low <= 0xDFFF)
                return 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
            // When the second escape is not a low surrogate, the cursor goes back before it, so it
            // is read again as an escape of its own and the high surrogate is returned alone.
            m_at = back;
        }
        return value;
    }

    std::string m_text;
    size_t m_at = 0;
};

}

Result<std::map<std::string, std::string>> parse(std::span<const uint8_t> bytes)
{
    auto text = decodeText(bytes);
    // A decoding error carries no line number, only the "strings table:" prefix.
    if (!text)
        return makeError("strings table: " + text.error().message);
    return Parser(std::move(*text)).parse();
}

}
