/*
 * Encodes bytes as standard Base64 with padding, and decodes it back. Decoding skips whitespace
 * and rejects unknown characters, data after padding, and symbol counts that are not a multiple of
 * four.
 */
#include "platform/foundation/Base64.h"

namespace base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}

std::string encode(std::span<const uint8_t> bytes)
{
    std::string out;
    // Four characters for every three bytes, rounded up: 4 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    size_t rest = bytes.size() - i;
    // One or two bytes remain: one byte gives two symbols then "==", and two bytes give three
    // symbols and one "=".
    if (rest > 0) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            n |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> decode(std::string_view text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    int padding = 0;
    size_t symbols = 0;
    for (char c : text) {
        if (isSpace(c))
            continue;
        ++symbols;
        if (c == '=') {
            ++padding;
            continue;
        }
        int value = valueOf(c);
        if (value < 0 || padding > 0)   // data after padding
            return std::nullopt;
        accumulator = (accumulator << 6) | uint32_t(value);
        bits += 6;
        // At most 4 bits stay over after each byte, so the 32-bit accumulator holds every bit a
        // byte still needs while older ones shift off the top.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(accumulator >> bits));
        }
    }
    // Padding counts as symbols, so "QQ==" is four symbols and passes while "QQ" fails.
    if (symbols % 4 != 0 || padding > 2)
        return std::nullopt;
    return out;
}

}
