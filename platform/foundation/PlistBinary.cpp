/*
 * Reads and writes the binary property-list format. The Reader checks the trailer, then walks
 * objects from the top one through the offset table, refusing too-deep nesting, cycles, too many
 * values and too much built output; every failure comes back as an Error. The Writer flattens a
 * value tree into a numbered list of objects, sharing equal strings, encodes each in order, and
 * ends with an offset table and trailer using the smallest widths that fit. Each free function at
 * the end works through a fresh Reader or Writer.
 */
#include "platform/foundation/PlistBinary.h"

#include "platform/foundation/PlistLimits.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Utf8.h"

#include <bit>
#include <cstring>
#include <functional>
#include <map>

namespace plist::binary {

namespace {

// Reading compares only its first six bytes, "bplist"; the writer emits all eight.
constexpr char kMagic[] = "bplist00";
constexpr size_t kMagicSize = 8;
// The trailer's 32 bytes: six unused, the offset width, the reference width, then object count,
// top object and offset-table position, eight bytes each, big-endian.
constexpr size_t kTrailerSize = 32;

Error failure(const std::string& what) { return makeError("binary property list: " + what); }

constexpr const char* kTooMuchBuilt = "shared objects expand far beyond the file's size";

// Unsigned big-endian of up to eight bytes; callers keep `size` within that.
uint64_t readBigEndian(const uint8_t* p, size_t size)
{
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

void appendBigEndian(Data& out, uint64_t v, size_t size)
{
    for (size_t i = size; i-- > 0;)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Fewest bytes that hold v, at least one: 0x1234 needs 2, 0 needs 1.
size_t bytesFor(uint64_t v)
{
    size_t n = 1;
    while (n < 8 && (v >> (8 * n)) != 0)
        ++n;
    return n;
}

// Rounded up to 1, 2, 4 or 8, the widths a marker can state: 0x123456 needs 3, so 4.
size_t powerOfTwoBytesFor(uint64_t v)
{
    size_t n = bytesFor(v);
    return n <= 1 ? 1 : n <= 2 ? 2 : n <= 4 ? 4 : 8;
}

// The exponent of those four widths, as stored in an integer marker's low nibble.
int log2Of(size_t size) { return size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3; }

// ---- reading ----

class Reader {
public:
    // The budget starts at the input's size; strings and data spend from it in proportion to their
    // length, and every object opened checks it.
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes), m_budget(bytes.size()) {}

    Result<Value> parse()
    {
        // readTrailer must run first: it sets the widths, the table position and m_onPath that
        // open relies on.
        Result<uint64_t> top = readTrailer();
        if (!top)
            return top.error();
        return read(*top, 0);
    }

    // As parse, the array that the dictionary at the top holds under `key` handed over an element at a time, each
    // read as parse reads it; the dictionary's other values are read and let go (see PlistBinary.h).
    Result<bool> parseElementsOf(const std::string& key, const std::function<void(Value&&)>& each)
    {
        Result<uint64_t> top = readTrailer();
        if (!top)
            return top.error();
        Result<Object> dict = open(*top, 0);
        if (!dict)
            return dict.error();
        // A top object that is not a dictionary gives false rather than an error.
        if (dict->kind != 0xD)
            return false;
        auto count = readCount(dict->info, 2 * uint64_t(m_refSize));
        if (!count)
            return count.error();
        // Key references come first, then value references in the same order: key i pairs with
        // value count + i.
        const std::vector<uint64_t> refs = readRefs(2 * *count);
        bool handed = false;
        // The top dictionary is marked on the path, so a value that leads back to it fails as a
        // cycle.
        m_onPath[*top] = true;
        for (uint64_t i = 0; i < *count; ++i) {
            // Keys are read at depth 1, as readDict would read them under the top.
            auto name = read(refs[i], 1);
            if (!name)
                return name.error();
            if (!name->isString())
                return failure("dictionary key that is not a string");
            if (*name->stringPtr() != key) {
                // Other values are still read in full, so their errors and limits count, and then
                // dropped.
                if (auto value = read(refs[*count + i], 1); !value)
                    return value.error();
                continue;
            }
            // A second entry with the key gives false, not a second run of elements.
            if (handed)
                return false;
            Result<Object> array = open(refs[*count + i], 1);
            if (!array)
                return array.error();
            // Kinds 0xA and 0xC are both taken as arrays; anything else under the key gives false.
            if (array->kind != 0xA && array->kind != 0xC)
                return false;
            auto elements = readCount(array->info, m_refSize);
            if (!elements)
                return elements.error();
            m_onPath[refs[*count + i]] = true;
            // readRefs runs once, before any element is read, because each read moves m_position.
            for (uint64_t ref : readRefs(*elements)) {
                // Each element is read at depth 2 and handed on at once, so the whole array is
                // never built here.
                auto element = read(ref, 2);
                if (!element)
                    return element.error();
                each(std::move(element.value()));
            }
            m_onPath[refs[*count + i]] = false;
            handed = true;
        }
        // True only when the key was found and its array handed over.
        return handed;
    }

private:
    // The trailer's sizes and offsets, checked; the top object's index.
    Result<uint64_t> readTrailer()
    {
        // Needs the header, the trailer and at least one byte of object; the two version
        // characters after "bplist" are not checked.
        if (m_bytes.size() < kMagicSize + kTrailerSize + 1 || std::memcmp(m_bytes.data(), kMagic, 6) != 0)
            return failure("too short or no \"bplist\" header");
        const uint8_t* trailer = m_bytes.data() + m_bytes.size() - kTrailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        uint64_t top = readBigEndian(trailer + 16, 8);
        m_offsetTable = readBigEndian(trailer + 24, 8);
        uint64_t tableEnd = m_bytes.size() - kTrailerSize;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return failure("bad integer sizes in the trailer");
        // The table must start after the header and fit before the trailer with one entry per
        // object, and the top must be among the objects; dividing keeps the size check free of
        // overflow.
        if (m_objectCount == 0 || top >= m_objectCount || m_offsetTable < kMagicSize || m_offsetTable > tableEnd
            || m_objectCount > (tableEnd - m_offsetTable) / m_offsetSize)
            return failure("bad offset table");
        // One flag per object, all clear, set afresh for each parse.
        m_onPath.assign(m_objectCount, false);
        return top;
    }

    // A marker split in two: kind is the high nibble, info the low one (a size, a count, a
    // boolean, or 0xF for a count that follows).
    struct Object {
        int kind;
        int info;
    };

    // The object `index` met at `depth`, counted as a value made, its marker read: m_position is at what follows.
    Result<Object> open(uint64_t index, int depth)
    {
        // Every limit is checked before the offset is looked up, so a refused object reads
        // nothing.
        if (index >= m_objectCount)
            return failure("reference past the last object");
        if (depth > kMaxNestingDepth)
            return failure("nested too deeply");
        // An object still being read further up, reached again through its own children.
        if (m_onPath[index])
            return failure("an object contains itself");
        if (++m_valuesMade > kMaxValuesPerFile)
            return failure("too many values");
        if (!m_budget.spend(0))
            return failure(kTooMuchBuilt);
        // The trailer check keeps index × width inside the table.
        uint64_t offset = readBigEndian(m_bytes.data() + m_offsetTable + index * m_offsetSize, m_offsetSize);
        // Objects lie between the header and the offset table; available() measures against the
        // table, so no object's bytes run into it.
        if (offset < kMagicSize || offset >= m_offsetTable)
            return failure("object offset out of range");
        // m_position is shared by all reads and moved here for each object, so a caller must take
        // any references it needs before reading children.
        m_position = offset;
        uint8_t marker = m_bytes[m_position++];
        return Object{marker >> 4, marker & 0x0F};
    }

    Result<Value> read(uint64_t index, int depth)
    {
        Result<Object> object = open(index, depth);
        if (!object)
            return object.error();
        const int kind = object->kind, info = object->info;

        switch (kind) {
        case 0x0:
            // 0x08 is false and 0x09 true; null (0x00) and fill (0x0F) are refused.
            if (info == 0x8)
                return Value(false);
            if (info == 0x9)
                return Value(true);
            return failure("unsupported object (null or fill)");
        case 0x1: return readInteger(info);
        case 0x2: {
            if (info != 2 && info != 3)
                return failure("bad real size");
            // info 2 is a four-byte float, widened to double; 3 is an eight-byte double.
            size_t size = size_t(1) << info;
            if (!available(size))
                return failure("truncated real");
            uint64_t raw = readBigEndian(m_bytes.data() + m_position, size);
            if (size == 4)
                return Value(double(std::bit_cast<float>(uint32_t(raw))));
            return Value(std::bit_cast<double>(raw));
        }
        case 0x3: {
            if (info != 3 || !available(8))
                return failure("bad date");
            double since2001 = std::bit_cast<double>(readBigEndian(m_bytes.data() + m_position, 8));
            // The file counts seconds from 2001; Date counts from 1970.
            return Value(Date{since2001 + kSecondsFrom1970To2001});
        }
        case 0x4: {
            // Data and Latin-1 counts are bytes and UTF-16 counts are two-byte units, so readCount
            // bounds each by its width.
            auto count = readCount(info, 1);
            if (!count)
                return count.error();
            if (!m_budget.spend(*count))
                return failure(kTooMuchBuilt);
            const uint8_t* p = m_bytes.data() + m_position;
            return Value(Data(p, p + *count));
        }
        case 0x5: {
            auto count = readCount(info, 1);
            if (!count)
                return count.error();
            if (!m_budget.spend(2 * *count))   // Latin-1 grows to at most two bytes a character in UTF-8
                return failure(kTooMuchBuilt);
            std::string_view text(reinterpret_cast<const char*>(m_bytes.data() + m_position), *count);
            return Value(utf8::fromLatin1(text));
        }
        case 0x6: {
            auto count = readCount(info, 2);
            if (!count)
                return count.error();
            // Each UTF-16 unit is charged three bytes, the most it takes in UTF-8.
            if (!m_budget.spend(3 * *count))
                return failure(kTooMuchBuilt);
            std::u16string units(*count, u'\0');
            for (uint64_t i = 0; i < *count; ++i)
                units[i] = char16_t(readBigEndian(m_bytes.data() + m_position + 2 * i, 2));
            return Value(utf8::fromUtf16(units));
        }
        case 0x8: {
            // The low nibble is the UID's byte count less one: 0x81 marks a two-byte UID.
            size_t size = size_t(info) + 1;
            if (!available(size))
                return failure("truncated UID");
            return uid(readBigEndian(m_bytes.data() + m_position, size));
        }
        case 0xA:
        case 0xC: return readArray(index, info, depth);
        case 0xD: return readDict(index, info, depth);
        default: return failure("unknown object type");
        }
    }

    // Bytes left from m_position to the offset table, written as a subtraction so a large size
    // cannot overflow the check.
    bool available(uint64_t size) const { return size <= m_offsetTable - m_position; }

    Result<Value> readInteger(int info)
    {
        // info 0 to 4 means 1, 2, 4, 8 or 16 bytes.
        if (info > 4)
            return failure("bad integer size");
        size_t size = size_t(1) << info;
        if (!available(size))
            return failure("truncated integer");
        const uint8_t* p = m_bytes.data() + m_position;
        if (size == 16) {
            // Written for values past the signed range: the high half must only extend the sign.
            uint64_t high = readBigEndian(p, 8), low = readBigEndian(p + 8, 8);
            // Example: high 0 with low 5 fits, high all ones with low −5 fits, high 1 fails.
            bool fits = (high == 0 && int64_t(low) >= 0) || (high == ~uint64_t(0) && int64_t(low) < 0);
            if (!fits)
                return failure("integer beyond 64 bits");
            return Value(static_cast<long long>(int64_t(low)));
        }
        // One-, two- and four-byte integers are unsigned; eight-byte ones signed.
        return Value(static_cast<long long>(int64_t(readBigEndian(p, size))));
    }

    // Reads the element count of a variable-length object; leaves m_position at its first element.
    Result<uint64_t> readCount(int info, uint64_t elementSize)
    {
        uint64_t count = uint64_t(info);
        // 0xF means the count follows as an integer object of 1, 2, 4 or 8 bytes: 0x11 then 0x01
        // 0x2C gives 300.
        if (info == 0x0F) {
            if (!available(1))
                return failure("truncated count");
            uint8_t marker = m_bytes[m_position++];
            if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3)
                return failure("bad count");
            size_t size = size_t(1) << (marker & 0x0F);
            if (!available(size))
                return failure("truncated count");
            count = readBigEndian(m_bytes.data() + m_position, size);
            m_position += size;
        }
        // Bounds count × elementSize within the object area by dividing, so a huge count fails
        // instead of overflowing.
        if (count > (m_offsetTable - m_position) / elementSize)
            return failure("object runs past its end");
        return count;
    }

    // Callers have checked that the references lie inside the objects.
    std::vector<uint64_t> readRefs(uint64_t count)
    {
        // Indexes are not checked here; open refuses any past the last object when it is read.
        std::vector<uint64_t> refs(count);
        for (uint64_t i = 0; i < count; ++i)
            refs[i] = readBigEndian(m_bytes.data() + m_position + i * m_refSize, m_refSize);
        return refs;
    }

    Result<Value> readArray(uint64_t index, int info, int depth)
    {
        auto count = readCount(info, m_refSize);
        if (!count)
            return count.error();
        // References are taken before any element is read, as reading moves m_position.
        std::vector<uint64_t> refs = readRefs(*count);
        Array array;
        array.reserve(refs.size());
        // Marked only while its elements are read, so an object shared by two siblings is read
        // twice, not refused; only a path back to itself fails.
        m_onPath[index] = true;
        for (uint64_t ref : refs) {
            auto element = read(ref, depth + 1);
            if (!element)
                return element.error();
            array.push_back(std::move(element.value()));
        }
        m_onPath[index] = false;
        return Value(std::move(array));
    }

    Result<Value> readDict(uint64_t index, int info, int depth)
    {
        auto count = readCount(info, 2 * uint64_t(m_refSize));
        if (!count)
            return count.error();
        std::vector<uint64_t> refs = readRefs(2 * *count);
        Dict dict;
        m_onPath[index] = true;
        for (uint64_t i = 0; i < *count; ++i) {
            auto key = read(refs[i], depth + 1);
            if (!key)
                return key.error();
            if (!key->isString())
                return failure("dictionary key that is not a string");
            auto value = read(refs[*count + i], depth + 1);
            if (!value)
                return value.error();
            // Repeated keys: a later pair replaces an earlier one.
            dict.insert_or_assign(std::move(*key->stringPtr()), std::move(value.value()));
        }
        m_onPath[index] = false;
        return Value(std::move(dict));
    }

    std::span<const uint8_t> m_bytes;
    size_t m_offsetSize = 0, m_refSize = 0;
    uint64_t m_objectCount = 0, m_offsetTable = 0;
    uint64_t m_position = 0;
    std::vector<bool> m_onPath;   // objects being read on the way down, to refuse cycles
    size_t m_valuesMade = 0;
    ExpansionBudget m_budget;
};

// ---- writing ----

class Writer {
public:
    Result<Data> serialize(const Value& root)
    {
        // Flattening first numbers every object; the reference width follows from their count, the
        // offset width from the table's position, known once every object is encoded.
        auto top = flatten(root, 0);
        if (!top)
            return top.error();
        size_t refSize = powerOfTwoBytesFor(m_objects.size());
        Data out(kMagic, kMagic + kMagicSize);
        std::vector<uint64_t> offsets;
        offsets.reserve(m_objects.size());
        for (const Flat& object : m_objects) {
            offsets.push_back(out.size());
            encode(out, object, refSize);
        }
        uint64_t offsetTable = out.size();
        size_t offsetSize = powerOfTwoBytesFor(offsetTable);
        for (uint64_t offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        // Six unused trailer bytes, then the two widths and the three eight-byte numbers
        // readTrailer reads back.
        out.insert(out.end(), 6, 0);
        out.push_back(uint8_t(offsetSize));
        out.push_back(uint8_t(refSize));
        appendBigEndian(out, m_objects.size(), 8);
        // Always 0, since the root is flattened first.
        appendBigEndian(out, *top, 8);
        appendBigEndian(out, offsetTable, 8);
        return out;
    }

private:
    // One object of the file: its value (children are written by reference) or the UID it stands for.
    struct Flat {
        // Null for a key-only object, whose text is found through m_keys.
        const Value* value = nullptr;
        std::optional<uint64_t> uid;
        std::vector<uint64_t> refs;   // array elements; dictionary keys then values
    };

    Result<uint64_t> flatten(const Value& value, int depth)
    {
        // Depth-first: an array or dictionary takes its index before its children, so a parent's
        // index is below theirs.
        if (depth > kMaxNestingDepth)
            return failure("nested too deeply");
        if (value.isNull())
            return failure("null has no property-list form");
        if (auto s = value.stringPtr()) {
            if (!utf8::isValid(*s))
                return failure("string that is not UTF-8");
            // Equal strings share one object: the first occurrence's index is reused.
            auto [it, added] = m_strings.try_emplace(*s, m_objects.size());
            if (added)
                m_objects.push_back({&value, {}, {}});
            return it->second;
        }
        // A UID is never shared: each gets an object of its own.
        if (auto number = uidValue(value)) {
            m_objects.push_back({&value, number, {}});
            return m_objects.size() - 1;
        }
        uint64_t index = m_objects.size();
        // The slot is pushed before the children so the index stays this value's; m_objects grows
        // during the recursion and may move, hence the assignment by index at the end.
        m_objects.push_back({&value, {}, {}});
        std::vector<uint64_t> refs;
        if (auto array = value.arrayPtr()) {
            for (const Value& element : *array) {
                auto ref = flatten(element, depth + 1);
                if (!ref)
                    return ref.error();
                refs.push_back(*ref);
            }
        } else if (auto dict = value.dictPtr()) {
            std::vector<uint64_t> valueRefs;
            for (const auto& [key, element] : *dict) {
                if (!utf8::isValid(key))
                    return failure("dictionary key that is not UTF-8");
                // A key string no value has used yet becomes an object with no value; a later
                // value with the same text reuses it and is then written from m_keys.
                auto [it, added] = m_strings.try_emplace(key, m_objects.size());
                if (added) {
                    m_keys.emplace(it->second, &key);
                    m_objects.push_back({nullptr, {}, {}});
                }
                refs.push_back(it->second);
                auto ref = flatten(element, depth + 1);
                if (!ref)
                    return ref.error();
                valueRefs.push_back(*ref);
            }
            // Key references then value references, the order readDict expects.
            refs.insert(refs.end(), valueRefs.begin(), valueRefs.end());
        }
        m_objects[index].refs = std::move(refs);
        return index;
    }

    static void appendMarker(Data& out, uint8_t kind, uint64_t count)
    {
        // Counts below 15 fit in the marker's low nibble; larger ones follow as an integer object:
        // 20 data bytes give 0x4F 0x10 0x14.
        if (count < 15) {
            out.push_back(uint8_t(kind << 4 | count));
            return;
        }
        out.push_back(uint8_t(kind << 4 | 0x0F));
        size_t size = powerOfTwoBytesFor(count);
        out.push_back(uint8_t(0x10 | log2Of(size)));
        appendBigEndian(out, count, size);
    }

    static void appendString(Data& out, const std::string& s)
    {
        bool ascii = true;
        for (unsigned char c : s)
            ascii = ascii && c < 0x80;
        // All-ASCII text goes one byte a character; anything else as UTF-16 units, counted in
        // units.
        if (ascii) {
            appendMarker(out, 0x5, s.size());
            out.insert(out.end(), s.begin(), s.end());
            return;
        }
        std::u16string units = utf8::toUtf16(s);
        appendMarker(out, 0x6, units.size());
        for (char16_t unit : units)
            appendBigEndian(out, unit, 2);
    }

    void encode(Data& out, const Flat& object, size_t refSize) const
    {
        if (!object.value) {   // a dictionary key that no value shares
            // The object's position in m_objects is its index, the key under which m_keys holds
            // its text.
            appendString(out, *m_keys.at(&object - m_objects.data()));
            return;
        }
        if (object.uid) {
            // 1, 2, 4 or 8 bytes, marked by the count less one, as read() expects.
            size_t size = powerOfTwoBytesFor(*object.uid);
            out.push_back(uint8_t(0x80 | (size - 1)));
            appendBigEndian(out, *object.uid, size);
            return;
        }
        const Value& value = *object.value;
        switch (value.type()) {
        case Type::Null: break;   // refused while flattening
        case Type::Bool: out.push_back(*value.boolPtr() ? 0x09 : 0x08); break;
        case Type::Integer: {
            int64_t v = *value.integerPtr();
            // Negative integers always take eight bytes, the only width read() treats as signed;
            // others take the fewest power-of-two bytes.
            size_t size = v < 0 ? 8 : powerOfTwoBytesFor(uint64_t(v));
            out.push_back(uint8_t(0x10 | log2Of(size)));
            appendBigEndian(out, uint64_t(v), size);
            break;
        }
        case Type::Real:
            // Every real is written as an eight-byte double, marker 0x23.
            out.push_back(0x23);
            appendBigEndian(out, std::bit_cast<uint64_t>(*value.realPtr()), 8);
            break;
        case Type::Date:
            out.push_back(0x33);
            // Back to seconds since 2001 for the file.
            appendBigEndian(out, std::bit_cast<uint64_t>(value.datePtr()->secondsSince1970 - kSecondsFrom1970To2001),
                            8);
            break;
        case Type::Data:
            appendMarker(out, 0x4, value.dataPtr()->size());
            out.insert(out.end(), value.dataPtr()->begin(), value.dataPtr()->end());
            break;
        case Type::String: appendString(out, *value.stringPtr()); break;
        case Type::Array:
            appendMarker(out, 0xA, object.refs.size());
            for (uint64_t ref : object.refs)
                appendBigEndian(out, ref, refSize);
            break;
        case Type::Dict:
            // A dictionary's count is its pairs, half its references.
            appendMarker(out, 0xD, object.refs.size() / 2);
            for (uint64_t ref : object.refs)
                appendBigEndian(out, ref, refSize);
            break;
        }
    }

    std::vector<Flat> m_objects;
    std::map<std::string, uint64_t> m_strings;       // each distinct string (value or key) is written once
    std::map<uint64_t, const std::string*> m_keys;   // objects that are dictionary keys only
};

}

bool looksBinary(std::span<const uint8_t> bytes)
{
    // Checks only the six-byte "bplist" prefix, as the reader does.
    return bytes.size() >= 6 && std::memcmp(bytes.data(), kMagic, 6) == 0;
}

// A fresh Reader for each call, so no state carries over between parses.
Result<Value> parse(std::span<const uint8_t> bytes) { return Reader(bytes).parse(); }

Result<bool> parseElementsOf(std::span<const uint8_t> bytes, const std::string& key,
                             const std::function<void(Value&&)>& each)
{
    return Reader(bytes).parseElementsOf(key, each);
}

Result<Data> serialize(const Value& value) { return Writer().serialize(value); }

}
