/*
 * Writes a plist value as compact JSON text. append walks the value recursively, building "where",
 * a path such as "$.photos[2].title", so that the first value JSON cannot carry is named in the
 * error. quoted escapes strings, and write runs the walk from the root "$".
 */
#include "platform/services/JsonWriter.h"

#include "platform/foundation/Utf8.h"

#include <cmath>
#include <cstdio>

namespace json {

namespace {

// Stops at the first failure, leaving partial output in "out", which write then discards.
Result<void> append(std::string& out, const plist::Value& value, const std::string& where)
{
    auto stringOk = [&](const std::string& text) -> Result<void> {
        if (!utf8::isValid(text))
            return makeError("text that is not UTF-8 at " + where);
        return {};
    };
    switch (value.type()) {
    case plist::Type::Bool: out += *value.boolPtr() ? "true" : "false"; return {};
    case plist::Type::Integer: out += std::to_string(*value.integerPtr()); return {};
    case plist::Type::Real: {
        const double real = *value.realPtr();
        if (!std::isfinite(real))
            return makeError("a number JSON cannot hold at " + where);
        // Seventeen significant digits make the text read back as the same double; 0.1 becomes
        // 0.10000000000000001.
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", real);
        out += text;
        return {};
    }
    case plist::Type::String:
        if (Result<void> ok = stringOk(*value.stringPtr()); !ok)
            return ok;
        out += quoted(*value.stringPtr());
        return {};
    case plist::Type::Array: {
        out += '[';
        size_t index = 0;
        for (const plist::Value& element : *value.arrayPtr()) {
            if (index)
                out += ',';
            // The element's position is added to the path, for example "$[3]".
            if (Result<void> ok = append(out, element, where + "[" + std::to_string(index) + "]"); !ok)
                return ok;
            ++index;
        }
        out += ']';
        return {};
    }
    case plist::Type::Dict: {
        out += '{';
        bool first = true;
        // Keys are checked as UTF-8 before anything is written for the pair.
        for (const auto& [key, element] : *value.dictPtr()) {
            if (Result<void> ok = stringOk(key); !ok)
                return ok;
            if (!first)
                out += ',';
            first = false;
            out += quoted(key) + ':';
            if (Result<void> ok = append(out, element, where + "." + key); !ok)
                return ok;
        }
        out += '}';
        return {};
    }
    // These break out of the switch to the error below, since JSON has no form for them.
    case plist::Type::Null:
    case plist::Type::Data:
    case plist::Type::Date: break;
    }
    return makeError("a value JSON does not carry at " + where);
}

}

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
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

Result<std::string> write(const plist::Value& value)
{
    std::string out;
    // On failure only the error is returned, never partial text.
    if (Result<void> ok = append(out, value, "$"); !ok)
        return ok.error();
    return out;
}

}
