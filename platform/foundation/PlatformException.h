#pragma once
#include <stdexcept>
#include <string>

// What the platform raises for a programming error (an argument out of range, a call in the wrong state),
// where it would end the application unless caught. Named by the platform's exception names, so a log line
// reads as it would there ("NSInvalidArgumentException").
class PlatformException : public std::logic_error {
public:
    PlatformException(std::string name, const std::string& reason)
        : std::logic_error(name + ": " + reason), m_name(std::move(name))
    {
    }

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

inline constexpr const char* InvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* GenericException = "NSGenericException";
inline constexpr const char* RangeException = "NSRangeException";
