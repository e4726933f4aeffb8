/*
 * Validates UTF-8 and converts it to and from UTF-16 and Latin-1, one code point at a time.
 * sequenceLength reads a lead byte's length, decodeAt builds the code point from that sequence,
 * and append encodes a code point back. isValid runs the first two over a string and also rejects
 * forms that decodeAt would accept. toUtf16 decodes without any checks, so it relies on the caller
 * having run isValid first.
 */
#include "platform/foundation/Utf8.h"

#include <algorithm>

namespace utf8 {

namespace {
// The length of the sequence that `lead` starts, 0 when it cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms of ASCII,
    // so later code needs no separate check for those.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    // Leads above 0xF4 could only give code points past U+10FFFF. 0xF4 itself can still do so, so
    // isValid checks it after decoding.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes the sequence at `i` (already validated), advancing `i`.
char32_t decodeAt(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(text[k])); };
    int length = sequenceLength(static_cast<unsigned char>(text[i]));
    // The lead byte keeps 7, 5, 4 or 3 payload bits, and each continuation byte adds 6. Example:
    // E2 82 AC gives 0x2, then (0x2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
    char32_t c = length == 1 ? byte(i) : length == 2 ? byte(i) & 0x1F : length == 3 ? byte(i) & 0x0F : byte(i) & 0x07;
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (byte(i + k) & 0x3F);
    i += length;
    return c;
}
}

bool isValid(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        int length = sequenceLength(static_cast<unsigned char>(text[i]));
        // A sequence cut short at the end fails here, before the continuation checks could read
        // past the string.
        if (length == 0 || i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            // Continuation bytes must be 10xxxxxx. They are checked before decodeAt because its
            // 0x3F mask would otherwise hide a stray lead byte.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        size_t at = i;
        char32_t c = decodeAt(text, at);
        // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
        if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) || isSurrogate(c))
            return false;
        i = at;
    }
    return true;
}

void append(std::string& out, char32_t c)
{
    if (isSurrogate(c) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // Two bytes hold 11 bits. Example: 0xE9 becomes C3 A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string fromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate is combined only when a low one follows it. Otherwise it reaches append
        // unchanged and becomes U+FFFD, as a lone low surrogate does. Example: D83D DE00 gives
        // 0x10000 + (0x3D<<10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        append(out, c);
    }
    return out;
}

std::u16string toUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = decodeAt(text, i);
        // Code points past the BMP are split into a pair. Example: 0x1F600 - 0x10000 = 0xF600,
        // which gives D800+0x3D = D83D and DC00+0x200 = DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string fromLatin1(std::string_view text)
{
    // ASCII, as most text is, reads the same in UTF-8: taken as it is, not a character at a time.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    // Each byte is already its Latin-1 code point, so bytes 0x80–0xFF come out as two UTF-8 bytes
    // each.
    for (unsigned char c : text)
        append(out, c);
    return out;
}

}
