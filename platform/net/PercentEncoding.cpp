/*
 * Percent-encoding for query strings and OAuth parameters. percentEncode and buildQuery write;
 * percentDecode and parseQuery read. Both sides join or split on '&' and '=', with each name and
 * value encoded on its own.
 */
#include "platform/net/PercentEncoding.h"

#include <algorithm>

namespace net {

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}

std::string percentEncode(std::string_view value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // At least one byte per input byte; each escaped byte grows to three.
    encoded.reserve(value.size());
    for (unsigned char c : value) {
        if (isUnreserved(c)) {
            encoded += char(c);
        } else {
            encoded += '%';
            // High nibble then low, in upper case: a space (0x20) becomes "%20", and 0xE9 becomes
            // "%E9".
            encoded += hex[c >> 4];
            encoded += hex[c & 0xF];
        }
    }
    return encoded;
}

Result<std::string> percentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both hex digits must lie inside the text: "%4" fails here, while "%41" at the end passes
        // and decodes to 'A'.
        if (i + 2 >= text.size())
            return makeError("truncated escape");
        const int upper = hexValue(text[i + 1]), lower = hexValue(text[i + 2]);
        if (upper < 0 || lower < 0)
            return makeError("bad escape");
        decoded += char(upper << 4 | lower);
        // Skips the two digits; the loop's ++i then moves past the escape.
        i += 2;
    }
    return decoded;
}

std::string buildQuery(const QueryItems& items)
{
    std::string query;
    for (const auto& [name, value] : items) {
        if (!query.empty())
            query += '&';
        query += percentEncode(name) + '=' + percentEncode(value);
    }
    return query;
}

Result<QueryItems> parseQuery(std::string_view query)
{
    QueryItems items;
    // An empty query is no pairs. Without this check, the loop would meet one empty pair, which
    // has no '=' and is an error.
    if (query.empty())
        return items;
    size_t start = 0;
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        // A trailing '&' also ends here, since it leaves an empty pair.
        if (equals == std::string_view::npos)
            return makeError("a query pair without \"=\"");
        Result<std::string> name = percentDecode(pair.substr(0, equals));
        Result<std::string> value = percentDecode(pair.substr(equals + 1));
        if (!name || !value)
            return makeError("a query pair with a bad escape");
        items.emplace_back(std::move(*name), std::move(*value));
        start = end + 1;
    }
    return items;
}

}
