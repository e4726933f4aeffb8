/*
 * Reads and writes the XML form of property lists. Writing walks a Value recursively and appends
 * tab-indented elements to one string, which becomes bytes at the end. Any value with no XML form
 * fails the whole write: a null, text XML cannot carry, or a date outside the years 1 to 9999.
 * Reading hands the bytes to libxml2, which builds a tree, and Reader walks it from the root
 * element. The root may be a <plist> holding one value or a bare value element. Both directions
 * stop beyond kMaxNestingDepth levels, and reading also counts the values it makes against
 * kMaxValuesPerFile.
 */
#include "platform/foundation/PlistXml.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/PlistLimits.h"
#include "platform/foundation/Utf8.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace plist::xml {

namespace {

// Every message from this format starts with the same prefix, so the caller can tell which reader
// or writer failed.
Error failure(const std::string& what) { return makeError("XML property list: " + what); }

// ---- calendar (proleptic Gregorian, UTC) ----

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counts years from March so that the leap day falls last in the year, and splits them into
    // 400-year eras with floor division so negative years work. For 1970-01-01: y=1969, era=4,
    // yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    // This is the inverse of daysFromCivil: day 0 is shifted to 0000-03-01, the start of an era.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The three divisions take out the leap days an era has accumulated so far, so that dividing
    // by 365 gives the year of the era, from 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is the month counted from March as 0, which undoes the (153*m+2)/5 month-length pattern
    // of daysFromCivil.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted at the end of the previous March-based year, so they
    // belong to the next civil year.
    y = int64_t(yoe) + era * 400 + (m <= 2);
}

// m must be 1 to 12. date checks the month first and relies on || stopping there before this
// lookup runs.
unsigned daysInMonth(int64_t y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// ---- writing ----

class Writer {
public:
    Result<Data> serialize(const Value& root)
    {
        // Assigning rather than appending resets the output, so each call starts from an empty
        // document.
        m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                "<plist version=\"1.0\">\n";
        if (auto written = write(root, 0); !written)
            return written.error();
        m_out += "</plist>\n";
        return Data(m_out.begin(), m_out.end());
    }

private:
    // Adds one tab of indent per level. Dictionary and array members are written at depth+1, so
    // the depth check also bounds the recursion.
    Result<void> write(const Value& value, int depth)
    {
        if (depth > kMaxNestingDepth)
            return failure("nested too deeply");
        std::string indent(depth, '\t');
        switch (value.type()) {
        case Type::Null: return failure("null has no property-list form");
        case Type::Bool: m_out += indent + (*value.boolPtr() ? "<true/>\n" : "<false/>\n"); return {};
        case Type::Integer:
            m_out += indent + "<integer>" + std::to_string(*value.integerPtr()) + "</integer>\n";
            return {};
        case Type::Real: m_out += indent + "<real>" + realText(*value.realPtr()) + "</real>\n"; return {};
        case Type::String: return element(indent, "string", *value.stringPtr());
        case Type::Data: m_out += indent + "<data>" + base64::encode(*value.dataPtr()) + "</data>\n"; return {};
        case Type::Date: {
            auto text = dateText(value.datePtr()->secondsSince1970);
            if (!text)
                return text.error();
            m_out += indent + "<date>" + *text + "</date>\n";
            return {};
        }
        case Type::Array: {
            // Empty collections become self-closing tags, which elementChildren reads back as
            // having no children.
            if (value.arrayPtr()->empty()) {
                m_out += indent + "<array/>\n";
                return {};
            }
            m_out += indent + "<array>\n";
            for (const Value& element : *value.arrayPtr()) {
                if (auto written = write(element, depth + 1); !written)
                    return written;
            }
            m_out += indent + "</array>\n";
            return {};
        }
        case Type::Dict: {
            if (value.dictPtr()->empty()) {
                m_out += indent + "<dict/>\n";
                return {};
            }
            m_out += indent + "<dict>\n";
            for (const auto& [key, element] : *value.dictPtr()) {
                // Keys go through element as well, so they pass the same UTF-8 and character
                // checks as string values. std::map writes them in sorted order.
                if (auto written = this->element(indent + '\t', "key", key); !written)
                    return written;
                if (auto written = write(element, depth + 1); !written)
                    return written;
            }
            m_out += indent + "</dict>\n";
            return {};
        }
        }
        return {};
    }

    Result<void> element(const std::string& indent, const char* name, const std::string& text)
    {
        // Checks run before the opening tag is written, but a later failure still leaves partial
        // output. serialize throws that output away along with the error.
        if (!utf8::isValid(text))
            return failure("string that is not UTF-8");
        // The two non-characters XML 1.0 excludes; in valid UTF-8 these bytes can only stand for them.
        if (text.find("\xEF\xBF\xBE") != std::string::npos || text.find("\xEF\xBF\xBF") != std::string::npos)
            return failure("string with U+FFFE or U+FFFF, which XML cannot carry");
        m_out += indent + '<' + name + '>';
        for (char c : text) {
            switch (c) {
            case '&': m_out += "&amp;"; break;
            case '<': m_out += "&lt;"; break;
            case '>': m_out += "&gt;"; break;
            case '\r': m_out += "&#13;"; break;   // parsers turn a bare CR into LF
            default:
                // XML 1.0 allows no C0 control character except tab, LF and CR, not even as a
                // character reference, so the write fails instead of dropping the character.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
                    return failure("string with a control character XML cannot carry");
                m_out += c;
            }
        }
        m_out += std::string("</") + name + ">\n";
        return {};
    }

    static std::string realText(double v)
    {
        // These words are among the ones real() accepts when reading.
        if (std::isnan(v))
            return "nan";
        if (std::isinf(v))
            return v > 0 ? "+infinity" : "-infinity";
        char buffer[64];
        // Without a precision argument, to_chars gives the shortest text that reads back to
        // exactly the same double, so 0.1 is written as "0.1".
        auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        return std::string(buffer, end);
    }

    // Whole seconds, as the platform writes XML dates.
    static Result<std::string> dateText(double secondsSince1970)
    {
        // 4e11 seconds is about 12,700 years, which keeps the floor, the int64 conversion and the
        // day arithmetic in range. The year check below is the real limit.
        if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 4e11)
            return failure("date out of range");
        // Flooring moves fractional seconds toward the earlier time, so -0.5 is written as
        // 1969-12-31T23:59:59Z.
        int64_t seconds = int64_t(std::floor(secondsSince1970));
        // Floor division for negative times: seconds=-1 gives days=-1 and secondOfDay=86399, that
        // is 23:59:59 of the previous day.
        int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
        int64_t secondOfDay = seconds - days * 86400;
        int64_t year;
        unsigned month, day;
        civilFromDays(days, year, month, day);
        if (year < 1 || year > 9999)
            return failure("date outside the years 1 to 9999");
        char buffer[32];
        // Every field has a fixed width, so the result is always the 20 characters date() expects.
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(year), month, day,
                      int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60));
        return std::string(buffer);
    }

    std::string m_out;
};

// ---- reading ----

std::string_view trimmed(std::string_view s)
{
    // Only the four XML whitespace characters count, independent of locale.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool named(const xmlNode* node, const char* name)
{
    return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

class Reader {
public:
    Result<Value> read(const xmlNode* root)
    {
        // The <plist> element's attributes are never read; only its single element child matters.
        if (named(root, "plist")) {
            auto children = elementChildren(root);
            if (!children)
                return children.error();
            if (children->size() != 1)
                return failure("<plist> must hold exactly one value");
            return value(children->front(), 0);
        }
        return value(root, 0);
    }

private:
    // The element children of `node`; text between them must be whitespace.
    static Result<std::vector<const xmlNode*>> elementChildren(const xmlNode* node)
    {
        std::vector<const xmlNode*> elements;
        // Comments and processing instructions are skipped. Text that is not only whitespace, and
        // any other node kind, fails the read.
        for (const xmlNode* child = node->children; child; child = child->next) {
            switch (child->type) {
            case XML_ELEMENT_NODE: elements.push_back(child); break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (!trimmed(reinterpret_cast<const char*>(child->content)).empty())
                    return failure("text inside <" + nameOf(node) + ">");
                break;
            case XML_COMMENT_NODE:
            case XML_PI_NODE: break;
            default: return failure("unexpected content inside <" + nameOf(node) + ">");
            }
        }
        return elements;
    }

    // The text of a scalar element: text and CDATA only (entity references stay unexpanded: refused).
    static Result<std::string> text(const xmlNode* node)
    {
        // Text and CDATA pieces are joined, so a string split by a comment or a CDATA section
        // reads as one string.
        std::string out;
        for (const xmlNode* child = node->children; child; child = child->next) {
            switch (child->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE: out += reinterpret_cast<const char*>(child->content); break;
            case XML_COMMENT_NODE:
            case XML_PI_NODE: break;
            default: return failure("<" + nameOf(node) + "> holds more than text");
            }
        }
        return out;
    }

    Result<Value> value(const xmlNode* node, int depth)
    {
        // Both limits are checked before the kind of element is looked at, so each collection
        // counts as one value as well as each of its members. The count runs across the whole
        // file.
        if (depth > kMaxNestingDepth)
            return failure("nested too deeply");
        if (++m_valuesMade > kMaxValuesPerFile)
            return failure("too many values");
        if (named(node, "dict"))
            return dict(node, depth);
        if (named(node, "array")) {
            auto children = elementChildren(node);
            if (!children)
                return children.error();
            Array array;
            // Reserving the child count up front means the array is allocated once.
            array.reserve(children->size());
            for (const xmlNode* child : *children) {
                auto element = value(child, depth + 1);
                if (!element)
                    return element.error();
                array.push_back(std::move(element.value()));
            }
            return Value(std::move(array));
        }
        if (named(node, "true") || named(node, "false")) {
            auto body = text(node);
            if (!body)
                return body.error();
            // Whitespace and comments are allowed inside <true/> and <false/>; anything else is
            // refused.
            if (!trimmed(*body).empty())
                return failure("<" + nameOf(node) + "> must be empty");
            return Value(named(node, "true"));
        }
        // The text is read before the name is checked. An unknown element holding child elements
        // therefore fails as "holds more than text", not as unknown.
        auto body = text(node);
        if (!body)
            return body.error();
        // String text keeps its whitespace. Integer, real and date text is trimmed first.
        if (named(node, "string"))
            return Value(std::move(*body));
        if (named(node, "integer"))
            return integer(trimmed(*body));
        if (named(node, "real"))
            return real(trimmed(*body));
        if (named(node, "date"))
            return date(trimmed(*body));
        if (named(node, "data")) {
            // The body is passed untrimmed, so whether line breaks and spaces are accepted is
            // decided by base64::decode.
            auto bytes = base64::decode(*body);
            if (!bytes)
                return failure("<data> that is not base64");
            return Value(std::move(*bytes));
        }
        return failure("unknown element <" + nameOf(node) + ">");
    }

    Result<Value> dict(const xmlNode* node, int depth)
    {
        auto children = elementChildren(node);
        if (!children)
            return children.error();
        // Members pair up by position: even places must be <key>, and each is followed by its
        // value.
        if (children->size() % 2 != 0)
            return failure("<dict> with a key and no value");
        Dict dict;
        for (size_t i = 0; i < children->size(); i += 2) {
            if (!named((*children)[i], "key"))
                return failure("<dict> entry without a <key>");
            auto key = text((*children)[i]);
            if (!key)
                return key.error();
            auto element = value((*children)[i + 1], depth + 1);
            if (!element)
                return element.error();
            // When a key appears twice, the later value replaces the earlier one.
            dict.insert_or_assign(std::move(*key), std::move(element.value()));
        }
        return Value(std::move(dict));
    }

    static Result<Value> integer(std::string_view s)
    {
        // Handles an optional sign and a 0x prefix, then reads the magnitude unsigned. The
        // unsigned from_chars refuses a second sign, so "--5" fails.
        bool negative = !s.empty() && s.front() == '-';
        if (!s.empty() && (s.front() == '-' || s.front() == '+'))
            s.remove_prefix(1);
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            s.remove_prefix(2);
            base = 16;
        }
        uint64_t magnitude = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
        if (s.empty() || error != std::errc() || end != s.data() + s.size())
            return failure("bad <integer> \"" + std::string(s) + "\"");
        // A negative value may reach 2^63. For "-9223372036854775808", 0 - magnitude wraps to
        // 2^63, which converts to INT64_MIN.
        if (negative ? magnitude > uint64_t(INT64_MAX) + 1 : magnitude > uint64_t(INT64_MAX))
            return failure("<integer> beyond 64 bits");
        return Value(negative ? int64_t(0 - magnitude) : int64_t(magnitude));
    }

    static Result<Value> real(std::string_view s)
    {
        std::string lower;
        for (char c : s)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        // The special words match in any case: "NaN" and "INF" are accepted.
        if (lower == "nan")
            return Value(std::nan(""));
        if (lower == "+infinity" || lower == "infinity" || lower == "inf" || lower == "+inf")
            return Value(HUGE_VAL);
        if (lower == "-infinity" || lower == "-inf")
            return Value(-HUGE_VAL);
        // std::from_chars accepts no leading plus, so it is stripped here. An out-of-range value
        // such as 1e400 fails rather than becoming infinity.
        if (!s.empty() && s.front() == '+')
            s.remove_prefix(1);
        double v = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || error != std::errc() || end != s.data() + s.size())
            return failure("bad <real> \"" + std::string(s) + "\"");
        return Value(v);
    }

    // "YYYY-MM-DDTHH:MM:SSZ", UTC.
    static Result<Value> date(std::string_view s)
    {
        auto bad = [&] { return failure("bad <date> \"" + std::string(s) + "\""); };
        // Only the fixed 20-character UTC form is accepted: no fractional seconds and no offsets.
        if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':'
            || s[19] != 'Z')
            return bad();
        auto field = [&](size_t at, size_t size, int& out) {
            auto [end, error] = std::from_chars(s.data() + at, s.data() + at + size, out);
            return error == std::errc() && end == s.data() + at + size;
        };
        int year, month, day, hour, minute, second;
        if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || !field(11, 2, hour)
            || !field(14, 2, minute) || !field(17, 2, second))
            return bad();
        // Year 0 reads as a date but could never be written again (the writer keeps to the years 1 to 9999).
        if (year < 1 || month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month))
            || hour > 23 || minute > 59 || second > 60)
            return bad();
        // A leap second of 60 is accepted and carries into the next minute, so 23:59:60 gives the
        // same time as 00:00:00 of the next day.
        int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
        return Value(Date{double(days * 86400 + hour * 3600 + minute * 60 + second)});
    }

    // Counts the values built by one Reader; each call to parse makes a new Reader, so the count
    // starts at 0.
    size_t m_valuesMade = 0;
};

// These deleters let unique_ptr release libxml2 objects on every return path.
struct DocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

void ignoreMessage(void*, const char*, ...) {}

// Swaps in a handler that discards messages and restores the saved handler and context when it
// leaves scope, on every return path of parse.
class GenericErrorsSilenced {
public:
    GenericErrorsSilenced() : m_handler(xmlGenericError), m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    }
    ~GenericErrorsSilenced() { xmlSetGenericErrorFunc(m_context, m_handler); }

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

}

Result<Value> parse(std::span<const uint8_t> bytes)
{
    static std::once_flag initialised;
    // Initialises libxml2 once per process, however many threads call parse.
    std::call_once(initialised, [] { xmlInitParser(); });
    // xmlCtxtReadMemory takes its length as an int.
    if (bytes.size() > size_t(INT_MAX))
        return failure("file too large");
    // Encoding errors bypass the parser's own switches and go to the generic handler (of this thread).
    GenericErrorsSilenced silenced;
    // Each call gets its own context, so the last error read below comes from this parse only.
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(xmlNewParserCtxt());
    if (!context)
        return failure("out of memory");
    // NONET stops the parser fetching external resources over the network. NOERROR and NOWARNING
    // stop it printing reports.
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlCtxtReadMemory(context.get(), reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), nullptr,
                          nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        // The trim drops surrounding whitespace, such as the trailing newline libxml2 puts on its
        // messages, and the line number is added after.
        std::string message = error && error->message ? std::string(trimmed(error->message)) : "not well-formed";
        if (error)
            message += " (line " + std::to_string(error->line) + ")";
        return failure(message);
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root)
        return failure("no root element");
    return Reader().read(root);
}

// Each call gets a new Writer, so the output of separate calls never mixes.
Result<Data> serialize(const Value& value) { return Writer().serialize(value); }

}
