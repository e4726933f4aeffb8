#pragma once
#include "platform/foundation/PlistValue.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

// What a keyed archive holds: the property-list kinds the platform archives (strings, numbers, data, dates,
// arrays, dictionaries), boxed ranges, and objects of our own classes as keyed fields.

// The platform's range (location, length), archived boxed as a value object.
struct ArchiveRange {
    uint64_t location = 0;
    uint64_t length = 0;
    bool operator==(const ArchiveRange&) const = default;
};

struct ArchiveObject;

class ArchiveValue {
public:
    using Array = std::vector<ArchiveValue>;
    using Dict = std::map<std::string, ArchiveValue>;
    using ObjectPtr = std::shared_ptr<ArchiveObject>;

    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Range, Array, Dict, Object };

    ArchiveValue() = default;
    ArchiveValue(std::nullptr_t) {}
    ArchiveValue(bool v) : m_v(v) {}
    ArchiveValue(int v) : m_v(int64_t(v)) {}
    ArchiveValue(long v) : m_v(int64_t(v)) {}
    ArchiveValue(long long v) : m_v(int64_t(v)) {}
    ArchiveValue(double v) : m_v(v) {}
    ArchiveValue(std::string v) : m_v(std::move(v)) {}
    ArchiveValue(const char* v) : m_v(std::string(v)) {}
    ArchiveValue(plist::Data v) : m_v(std::move(v)) {}
    ArchiveValue(plist::Date v) : m_v(v) {}
    ArchiveValue(ArchiveRange v) : m_v(v) {}
    ArchiveValue(Array v) : m_v(std::move(v)) {}
    ArchiveValue(Dict v) : m_v(std::move(v)) {}
    ArchiveValue(ObjectPtr v) : m_v(std::move(v)) {}

    Type type() const { return Type(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }

    const bool* boolPtr() const { return std::get_if<bool>(&m_v); }
    const int64_t* integerPtr() const { return std::get_if<int64_t>(&m_v); }
    const double* realPtr() const { return std::get_if<double>(&m_v); }
    const std::string* stringPtr() const { return std::get_if<std::string>(&m_v); }
    const plist::Data* dataPtr() const { return std::get_if<plist::Data>(&m_v); }
    const plist::Date* datePtr() const { return std::get_if<plist::Date>(&m_v); }
    const ArchiveRange* rangePtr() const { return std::get_if<ArchiveRange>(&m_v); }
    const Array* arrayPtr() const { return std::get_if<Array>(&m_v); }
    const Dict* dictPtr() const { return std::get_if<Dict>(&m_v); }
    const ObjectPtr* objectPtr() const { return std::get_if<ObjectPtr>(&m_v); }

    // Objects compare by content (class and fields), not by identity.
    bool operator==(const ArchiveValue& other) const;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, plist::Data, plist::Date, ArchiveRange, Array,
                 Dict, ObjectPtr>
        m_v;
};

// An object of one of our classes: its class name, the classes it derives from (nearest first, ending with the
// platform's root class) and its fields by key. Booleans, integers and reals are stored in the object itself;
// everything else by reference, as the platform's archiver does.
struct ArchiveObject {
    std::string className;
    std::vector<std::string> superclasses{"NSObject"};
    std::map<std::string, ArchiveValue> fields;

    bool operator==(const ArchiveObject&) const = default;

    // The field when present with that type, else nullptr.
    const ArchiveValue* field(const std::string& key, ArchiveValue::Type type) const
    {
        auto it = fields.find(key);
        return it != fields.end() && it->second.type() == type ? &it->second : nullptr;
    }
};

inline bool ArchiveValue::operator==(const ArchiveValue& other) const
{
    const ObjectPtr* mine = objectPtr();
    const ObjectPtr* theirs = other.objectPtr();
    if (mine && theirs)
        return *mine == *theirs || (*mine && *theirs && **mine == **theirs);
    return m_v == other.m_v;
}
