#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

// A property-list value: null, bool, integer, real, string, data, date, array or dictionary.
namespace plist {

class Value;
using Array = std::vector<Value>;
using Dict = std::map<std::string, Value>;
using Data = std::vector<uint8_t>;

// Seconds since 1970 (the platform's dates count from 2001; the file formats convert).
struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dict };

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(int64_t(v)) {}
    Value(long v) : m_v(int64_t(v)) {}
    Value(long long v) : m_v(int64_t(v)) {}
    Value(unsigned v) : m_v(int64_t(v)) {}
    Value(double v) : m_v(v) {}
    Value(float v) : m_v(double(v)) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(const char* v) : m_v(std::string(v)) {}
    Value(Data v) : m_v(std::move(v)) {}
    Value(Date v) : m_v(v) {}
    Value(Array v) : m_v(std::move(v)) {}
    Value(Dict v) : m_v(std::move(v)) {}

    Type type() const { return Type(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal() || isBool(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Typed access without coercion: nullptr when the value is of another type.
    const bool* boolPtr() const { return std::get_if<bool>(&m_v); }
    const int64_t* integerPtr() const { return std::get_if<int64_t>(&m_v); }
    const double* realPtr() const { return std::get_if<double>(&m_v); }
    const std::string* stringPtr() const { return std::get_if<std::string>(&m_v); }
    const Data* dataPtr() const { return std::get_if<Data>(&m_v); }
    const Date* datePtr() const { return std::get_if<Date>(&m_v); }
    const Array* arrayPtr() const { return std::get_if<Array>(&m_v); }
    const Dict* dictPtr() const { return std::get_if<Dict>(&m_v); }
    Array* arrayPtr() { return std::get_if<Array>(&m_v); }
    Dict* dictPtr() { return std::get_if<Dict>(&m_v); }

    // Numbers read as each other (bool as 0/1); anything else gives the fallback.
    double numberOr(double fallback) const
    {
        if (auto i = integerPtr())
            return double(*i);
        if (auto r = realPtr())
            return *r;
        if (auto b = boolPtr())
            return *b ? 1 : 0;
        return fallback;
    }
    std::string stringOr(std::string fallback) const
    {
        if (auto s = stringPtr())
            return *s;
        return fallback;
    }

    // Dictionary member, or a null value when this is not a dictionary or has no such key.
    const Value& operator[](const std::string& key) const
    {
        static const Value null;
        if (auto d = dictPtr()) {
            auto it = d->find(key);
            if (it != d->end())
                return it->second;
        }
        return null;
    }

    bool operator==(const Value& other) const { return m_v == other.m_v; }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Data, Date, Array, Dict> m_v;
};

}
