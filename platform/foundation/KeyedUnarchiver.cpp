/*
 * Reads a keyed archive back into an ArchiveValue. unarchive checks the header ($archiver,
 * $version, "$null" at entry 0, a root UID) and hands the objects table to a Decoder, which
 * resolves UIDs recursively from the root. referenced guards each step against bad indexes,
 * cycles, depth, value count and an expansion budget sized from the archive's byte length. decode
 * then turns the entry into a scalar, a standard class value or an object of an accepted class.
 * Decoded objects are cached by entry and handed out again, so sharing survives, while strings,
 * data and containers are rebuilt on every reference. A Decoder holds references to the table and
 * the class map and must not outlive them.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PlistLimits.h"
#include "platform/foundation/PropertyList.h"

using namespace keyedarchive;
using Type = ArchiveValue::Type;

namespace {

Error failure(const std::string& what) { return makeError("keyed archive: " + what); }

constexpr const char* kTooMuchBuilt = "shared entries expand far beyond the archive's size";

// Used only to word field-type errors in object().
const char* typeName(Type type)
{
    switch (type) {
    case Type::Null: return "nil";
    case Type::Bool: return "boolean";
    case Type::Integer: return "integer";
    case Type::Real: return "real";
    case Type::String: return "string";
    case Type::Data: return "data";
    case Type::Date: return "date";
    case Type::Range: return "range";
    case Type::Array: return "array";
    case Type::Dict: return "dictionary";
    case Type::Object: return "object";
    }
    return "?";
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

class Decoder {
public:
    // The budget starts at the archive's byte count, and m_onPath holds one flag per table entry.
    Decoder(const plist::Array& objects, const std::map<std::string, ArchiveClass>& classes, size_t archiveSize)
        : m_objects(objects), m_classes(classes), m_onPath(objects.size(), false), m_budget(archiveSize)
    {
    }

    // Checks run in this order: index 0 is nil before any limit applies; range and cycle checks
    // precede the cache lookup, so a cached object on its own path is still refused as a cycle.
    Result<ArchiveValue> referenced(const plist::Value& reference, int depth)
    {
        auto index = plist::uidValue(reference);
        if (!index)
            return failure("expected a reference");
        if (*index == 0)
            return ArchiveValue();
        if (*index >= m_objects.size())
            return failure("reference " + std::to_string(*index) + " past the objects table");
        if (m_onPath[*index])
            return failure("reference cycle through object " + std::to_string(*index));
        if (depth > plist::kMaxNestingDepth)
            return failure("nested too deeply");
        // Every non-nil reference counts, even one answered from the cache, so a table repeating
        // one UID many times still reaches kMaxValuesPerFile.
        if (++m_valuesMade > plist::kMaxValuesPerFile)
            return failure("too many values");
        // Even a zero-byte spend asks the budget, so once it refuses, every further reference
        // fails here.
        if (!m_budget.spend(0))
            return failure(kTooMuchBuilt);
        if (auto shared = m_decodedObjects.find(*index); shared != m_decodedObjects.end())
            return ArchiveValue(shared->second);
        // The flag is set only while this entry is being decoded, and is cleared even when
        // decoding fails. One entry reached twice side by side is therefore fine; only one reached
        // beneath itself is a cycle.
        m_onPath[*index] = true;
        auto value = decode(m_objects[*index], depth);
        m_onPath[*index] = false;
        // Only objects are cached; arrays, dictionaries, strings and data decode afresh at each
        // reference, which is why their bytes are charged.
        if (value && value->objectPtr())
            m_decodedObjects.emplace(*index, *value->objectPtr());   // shared objects stay shared
        return value;
    }

private:
    // An entry of the objects table, or a value stored inline in an object.
    Result<ArchiveValue> decode(const plist::Value& entry, int depth)
    {
        switch (entry.type()) {
        case plist::Type::Bool: return ArchiveValue(*entry.boolPtr());
        case plist::Type::Integer: return ArchiveValue(static_cast<long long>(*entry.integerPtr()));
        case plist::Type::Real: return ArchiveValue(*entry.realPtr());
        case plist::Type::String: return text(*entry.stringPtr());
        case plist::Type::Data: return bytes(*entry.dataPtr());
        // A dictionary that plist::uidValue reads as a UID is a reference (this is how a UID
        // stored in an object field arrives); any other dictionary is a class instance.
        case plist::Type::Dict:
            if (plist::uidValue(entry))
                return referenced(entry, depth + 1);
            return instance(entry, depth);
        default: return failure("unexpected entry in the objects table");
        }
    }

    // Strings and data are copied each time they are referred to, so each copy is paid for.
    Result<ArchiveValue> text(const std::string& value)
    {
        if (!m_budget.spend(value.size()))
            return failure(kTooMuchBuilt);
        return ArchiveValue(value);
    }

    Result<ArchiveValue> bytes(const plist::Data& value)
    {
        if (!m_budget.spend(value.size()))
            return failure(kTooMuchBuilt);
        return ArchiveValue(value);
    }

    // Standard class names are matched before the accepted ones, so an accepted class sharing a
    // standard name is never used.
    Result<ArchiveValue> instance(const plist::Value& entry, int depth)
    {
        auto className = classNameOf(entry);
        if (!className)
            return className.error();
        const std::string& name = *className;
        if (isOneOf(name, {"NSArray", "NSMutableArray"}))
            return array(entry["NS.objects"], depth);
        if (isOneOf(name, {"NSDictionary", "NSMutableDictionary"}))
            return dictionary(entry, depth);
        if (isOneOf(name, {"NSString", "NSMutableString"})) {
            if (!entry["NS.string"].isString())
                return failure(name + " without NS.string");
            return text(*entry["NS.string"].stringPtr());
        }
        if (isOneOf(name, {"NSData", "NSMutableData"})) {
            if (!entry["NS.data"].isData())
                return failure(name + " without NS.data");
            return bytes(*entry["NS.data"].dataPtr());
        }
        if (name == "NSDate") {
            const plist::Value& time = entry["NS.time"];
            if (!time.isReal() && !time.isInteger())
                return failure("NSDate without NS.time");
            // NS.time is relative to the 2001 reference date and may be an integer or a real; the
            // offset turns it back into seconds since 1970.
            return ArchiveValue(plist::Date{time.numberOr(0) + plist::kSecondsFrom1970To2001});
        }
        if (name == "NSValue")
            return range(entry);
        auto accepted = m_classes.find(name);
        if (accepted == m_classes.end())
            return failure("class " + name + " is not accepted");
        return object(entry, accepted->second, depth);
    }

    // Checks that $class is a UID to an entry other than 0 inside the table, and that every
    // $classes entry is a string. object() relies on this when it reads them unchecked.
    Result<std::string> classNameOf(const plist::Value& entry)
    {
        auto index = plist::uidValue(entry["$class"]);
        if (!index)
            return failure("object without a $class");
        if (*index == 0 || *index >= m_objects.size())
            return failure("$class reference past the objects table");
        const plist::Value& description = m_objects[*index];
        const plist::Value& name = description["$classname"];
        const plist::Array* classes = description["$classes"].arrayPtr();
        if (!name.isString() || !classes || classes->empty())
            return failure("class entry without $classname and $classes");
        for (const plist::Value& each : *classes) {
            if (!each.isString())
                return failure("$classes entry that is not a name");
        }
        // The name comes from $classname; $classes is only checked here, and object() takes its
        // entries after the first as superclasses.
        return *name.stringPtr();
    }

    Result<ArchiveValue> array(const plist::Value& references, int depth)
    {
        const plist::Array* list = references.arrayPtr();
        if (!list)
            return failure("NSArray without NS.objects");
        ArchiveValue::Array elements;
        elements.reserve(list->size());
        for (const plist::Value& reference : *list) {
            auto element = referenced(reference, depth + 1);
            if (!element)
                return element.error();
            elements.push_back(std::move(element.value()));
        }
        return ArchiveValue(std::move(elements));
    }

    // Keys must decode to strings. With a repeated key the later pair wins: keys "a", "a" with
    // values 1, 2 give {"a": 2}.
    Result<ArchiveValue> dictionary(const plist::Value& entry, int depth)
    {
        const plist::Array* keys = entry["NS.keys"].arrayPtr();
        const plist::Array* objects = entry["NS.objects"].arrayPtr();
        if (!keys || !objects || keys->size() != objects->size())
            return failure("NSDictionary without matching NS.keys and NS.objects");
        ArchiveValue::Dict dict;
        for (size_t i = 0; i < keys->size(); ++i) {
            auto key = referenced((*keys)[i], depth + 1);
            if (!key)
                return key.error();
            if (!key->stringPtr())
                return failure("dictionary key that is not a string");
            auto element = referenced((*objects)[i], depth + 1);
            if (!element)
                return element.error();
            dict.insert_or_assign(*key->stringPtr(), std::move(element.value()));
        }
        return ArchiveValue(std::move(dict));
    }

    // Accepts only NS.special equal to kRangeSpecial with non-negative location and length, the
    // same 63-bit range the writer allows.
    static Result<ArchiveValue> range(const plist::Value& entry)
    {
        const int64_t* special = entry["NS.special"].integerPtr();
        const int64_t* location = entry["NS.rangeval.location"].integerPtr();
        const int64_t* length = entry["NS.rangeval.length"].integerPtr();
        if (!special || *special != kRangeSpecial)
            return failure("NSValue that is not a range");
        if (!location || !length || *location < 0 || *length < 0)
            return failure("range without a location and a length");
        return ArchiveValue(ArchiveRange{uint64_t(*location), uint64_t(*length)});
    }

    Result<ArchiveValue> object(const plist::Value& entry, const ArchiveClass& accepted, int depth)
    {
        auto decoded = std::make_shared<ArchiveObject>();
        decoded->className = accepted.name;
        // classNameOf already checked that this UID is in range and that $classes is a non-empty
        // array of strings.
        const plist::Array& classes = *m_objects[*plist::uidValue(entry["$class"])]["$classes"].arrayPtr();
        decoded->superclasses.clear();
        for (size_t i = 1; i < classes.size(); ++i)
            decoded->superclasses.push_back(*classes[i].stringPtr());
        // Walks the accepted field list, not the stored keys, so unlisted keys in the archive are
        // never decoded or charged.
        for (const auto& [key, expected] : accepted.fields) {
            const plist::Value& stored = entry[key];
            if (stored.isNull())
                continue;
            // Same depth: an inline scalar needs none, and a UID goes through referenced, which
            // adds one.
            auto field = decode(stored, depth);
            if (!field)
                return field.error();
            // A field holding uid(0) decodes to nil and is left out, like an absent one.
            if (field->isNull())
                continue;
            // Example: a real field stored as integer 3 becomes 3.0; an integer field stored as
            // 3.0 is refused below.
            if (expected == Type::Real && field->integerPtr())
                field = ArchiveValue(double(*field->integerPtr()));
            if (field->type() != expected)
                return failure(accepted.name + "." + key + " is a " + typeName(field->type()) + ", not a "
                               + typeName(expected));
            decoded->fields.emplace(key, std::move(field.value()));
        }
        return ArchiveValue(decoded);
    }

    const plist::Array& m_objects;
    const std::map<std::string, ArchiveClass>& m_classes;
    std::vector<bool> m_onPath;   // entries being decoded on the way down, to refuse cycles
    std::map<uint64_t, ArchiveValue::ObjectPtr> m_decodedObjects;   // objects of our classes, by entry
    // Each resolved non-nil reference, cached or not, is counted here.
    size_t m_valuesMade = 0;
    plist::ExpansionBudget m_budget;
};

}

// With two accepted classes of one name, emplace keeps the first.
KeyedUnarchiver::KeyedUnarchiver(std::vector<ArchiveClass> acceptedClasses)
{
    for (ArchiveClass& accepted : acceptedClasses)
        m_classes.emplace(accepted.name, std::move(accepted));
}

Result<ArchiveValue> KeyedUnarchiver::unarchive(std::span<const uint8_t> archive) const
{
    auto parsed = plist::parse(archive);
    if (!parsed)
        return failure(parsed.error().message);
    const plist::Value& root = *parsed;
    if (root["$archiver"] != plist::Value(kArchiverName))
        return failure("$archiver is not " + std::string(kArchiverName));
    if (root["$version"] != plist::Value(static_cast<long long>(kVersion)))
        return failure("unknown $version");
    const plist::Array* objects = root["$objects"].arrayPtr();
    // Entry 0 must be "$null", because referenced treats index 0 as nil without reading it.
    if (!objects || objects->empty() || (*objects)[0] != plist::Value(kNull))
        return failure("$objects does not start with $null");
    const plist::Value& top = root["$top"][kRootKey];
    if (!plist::uidValue(top))
        return failure("$top has no root reference");
    // A Decoder per call keeps the cache, cycle flags and budget fresh, which lets unarchive stay
    // const.
    return Decoder(*objects, m_classes, archive.size()).referenced(top, 0);
}

Result<ArchiveValue> KeyedUnarchiver::unarchiveFile(const std::filesystem::path& file, uint64_t limit) const
{
    // readFile refuses a file larger than `limit` before unarchive sees it.
    auto bytes = files::readFile(file, limit);
    if (!bytes)
        return bytes.error();
    return unarchive(*bytes);
}
