// The text forms of property values that exiv2 reads into a tag's type: fractions, coordinates, times and
// versions. Apart from the writer (ExifPropertiesWriting.cpp) because these conversions are about numbers and
// their limits, the writer about which tag gets what.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/graphics/ExifTags.h"

namespace exifproperties {

namespace {

// The closest fraction with a denominator up to a million whose terms fit 32 bits.
std::pair<uint32_t, uint32_t> fractionOf(double value)
{
    // Zero, negative and NaN values all fail this test and become 0/1; the caller carries the sign
    // separately.
    if (!(value > 0))
        return {0, 1};
    // Values at or above the largest signed 32-bit integer are clamped to it over 1, so the loop
    // never starts from a numerator that cannot fit.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return {uint32_t(std::numeric_limits<int32_t>::max()), 1};
    // Continued-fraction convergents: h1/k1 is the latest and h0/k0 the one before, seeded so the
    // first step gives floor(value)/1. For 0.75 the steps give 0/1, then 1/1, then 3/4, where the
    // rest falls below 1e-12 and the loop stops.
    int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double x = value;
    for (int i = 0; i < 40; ++i) {
        double a = std::floor(x);
        int64_t h2 = int64_t(a) * h1 + h0, k2 = int64_t(a) * k1 + k0;
        // A convergent whose denominator passes a million or whose numerator leaves signed 32-bit
        // range is not taken; the last one that fit is kept.
        if (k2 > 1000000 || h2 > std::numeric_limits<int32_t>::max())
            break;
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        double rest = x - a;
        // The loop ends when the value is exact or the convergent is within a relative 1e-12;
        // otherwise 40 rounds bound it.
        if (rest < 1e-12 || std::abs(double(h1) / double(k1) - value) < 1e-12 * value)
            break;
        x = 1 / rest;
    }
    // Reached only if no convergent was ever kept, in which case the value is rounded to a whole
    // number instead.
    if (k1 == 0)
        return {uint32_t(std::lround(value)), 1};
    return {uint32_t(h1), uint32_t(k1)};
}

std::string rationalText(double value)
{
    // -0.5 gives "-1/2"; a negative value whose fraction rounds to 0 is written "0/1" with no
    // sign.
    auto [num, den] = fractionOf(std::abs(value));
    std::string text = value < 0 && num != 0 ? "-" : "";
    text += std::to_string(num);
    text += '/';
    text += std::to_string(den);
    return text;
}

}

std::optional<double> numberOf(const plist::Value& value)
{
    if (value.isNumber())
        return value.numberOr(0);
    if (auto text = value.stringPtr()) {
        char* end = nullptr;
        double number = std::strtod(text->c_str(), &end);
        // The whole text must be used: "12" passes, while "12px" and "" do not. strtod skips
        // leading whitespace, so " 12" passes, but trailing spaces fail.
        if (end != text->c_str() && *end == '\0')
            return number;
    }
    return std::nullopt;
}

namespace {

// Reads an array, a dotted text or a single number into one list; any item that is not a number
// fails the whole list.
std::optional<std::vector<double>> numbersOf(const plist::Value& value)
{
    std::vector<double> numbers;
    if (auto array = value.arrayPtr()) {
        for (const plist::Value& item : *array) {
            auto n = numberOf(item);
            if (!n)
                return std::nullopt;
            numbers.push_back(*n);
        }
    } else if (auto text = value.stringPtr(); text && text->find('.') != std::string::npos && !numberOf(value)) {
        // "2.2.0.0", as the GPS version is often given
        size_t pos = 0;
        while (pos <= text->size()) {
            size_t dot = text->find('.', pos);
            std::string part = text->substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
            auto n = numberOf(plist::Value(part));
            if (!n)
                return std::nullopt;
            numbers.push_back(*n);
            if (dot == std::string::npos)
                break;
            pos = dot + 1;
        }
    } else if (auto n = numberOf(value)) {
        numbers.push_back(*n);
    } else {
        return std::nullopt;
    }
    return numbers;
}

// Exif integers are at most 32 bits wide, signed or not.
bool fitsExifInteger(double n)
{
    // The range runs from the smallest signed to the largest unsigned 32-bit value, so -1 and
    // 4294967295 both fit; NaN fails both comparisons.
    return n >= double(std::numeric_limits<int32_t>::min()) && n <= double(std::numeric_limits<uint32_t>::max());
}

// Values are separated by spaces, the form exiv2 reads for several values of one tag.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

std::optional<std::string> coordinateText(double degrees)
{
    // The sign is dropped, so only the magnitude is written.
    degrees = std::abs(degrees);
    if (!(degrees <= 180))   // no latitude or longitude; also keeps the integer conversions below defined
        return std::nullopt;
    // For 12.5125: whole is 12 and minutesExact is 30.75, so minutes is 30 with 45,000,000
    // microseconds, written "12/1 30/1 45000000/1000000".
    int64_t whole = int64_t(std::floor(degrees));
    double minutesExact = (degrees - double(whole)) * 60;
    int64_t minutes = int64_t(std::floor(minutesExact));
    int64_t microseconds = std::llround((minutesExact - double(minutes)) * 60 * 1e6);
    // Rounding can give a full 60 seconds, as when 59.9999999 s rounds to 60,000,000 microseconds.
    // That is carried into the minutes, and a full 60 minutes is carried into the degrees.
    if (microseconds >= 60'000'000) {
        microseconds -= 60'000'000;
        ++minutes;
    }
    if (minutes >= 60) {
        minutes -= 60;
        ++whole;
    }
    return std::to_string(whole) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(microseconds) + "/1000000";
}

// A time of day: seconds up to 60.999999, for a leap second. Seconds keep six decimals (microseconds): a time
// read with more (a photo may store 40000001/10000000) is rounded to them, never dropped, and never carried
// into the next second, which would make 23:59:59.9999999 a leap second that was not there.
std::optional<std::string> timeText(const plist::Value& value)
{
    auto text = value.stringPtr();
    if (!text)
        return std::nullopt;
    long long hours = 0, minutes = 0;
    char secondsText[32] = {};
    // Hours and minutes are parsed as signed integers and range-checked below. The seconds are
    // taken as text so that their decimals can be counted exactly; whitespace ends them.
    if (std::sscanf(text->c_str(), "%lld:%lld:%31s", &hours, &minutes, secondsText) != 3)
        return std::nullopt;
    const std::string seconds = secondsText;
    const size_t dot = seconds.find('.');
    const std::string whole = seconds.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : seconds.substr(dot + 1);
    constexpr size_t keptDecimals = 6;
    const std::string kept = fraction.substr(0, keptDecimals);
    const std::string digits = whole + kept;
    // At most nine digits of whole seconds plus kept decimals, and at most nine decimals read,
    // keep stoull in range. A sign or any other non-digit in the seconds is refused.
    if (digits.empty() || digits.size() > 9 || fraction.size() > 9
        || (whole + fraction).find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    uint64_t denominator = 1;
    for (size_t i = 0; i < kept.size(); ++i)
        denominator *= 10;
    const uint64_t wholeSeconds = whole.empty() ? 0 : std::stoull(whole);
    // 60 is allowed, for a leap second.
    if (wholeSeconds > 60)
        return std::nullopt;
    uint64_t numerator = std::stoull(digits);
    // Rounds half up on the first dropped decimal, but never past the last microsecond of the same
    // second. "14:05:07.1234567" gives 7123457 over 1000000, while "23:59:59.9999999" would round
    // to 60000000 and is held at 59999999.
    if (fraction.size() > keptDecimals && fraction[keptDecimals] >= '5')
        numerator = std::min(numerator + 1, (wholeSeconds + 1) * denominator - 1);
    return std::to_string(hours) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(numerator) + "/"
        + std::to_string(denominator);
}

std::optional<std::string> versionText(const plist::Value& value)
{
    // A four-character text such as "0232" is written as its character codes, "48 50 51 50", which
    // exiv2 reads back as those four bytes.
    if (auto text = value.stringPtr(); text && text->size() == 4)
        return joined({std::to_string(int((*text)[0])), std::to_string(int((*text)[1])),
                       std::to_string(int((*text)[2])), std::to_string(int((*text)[3]))});
    auto numbers = numbersOf(value);
    if (!numbers || numbers->empty() || numbers->size() > 3)
        return std::nullopt;
    for (double n : *numbers)
        if (!(n >= 0 && n < 100))
            return std::nullopt;
    // Up to three numbers from 0 to 99 become major, minor and patch. Missing ones count as 0, and
    // decimals are cut off.
    int major = int((*numbers)[0]);
    int minor = numbers->size() > 1 ? int((*numbers)[1]) : 0;
    int patch = numbers->size() > 2 ? int((*numbers)[2]) : 0;
    if (major > 99 || minor > 9 || patch > 9)
        return std::nullopt;
    // [2, 3, 2] becomes the codes of the digits "0232", giving the same "48 50 51 50" as the text
    // form.
    return joined({std::to_string('0' + major / 10), std::to_string('0' + major % 10), std::to_string('0' + minor),
                   std::to_string('0' + patch)});
}

}

std::optional<std::string> exiv2Text(const plist::Value& value, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        if (auto text = value.stringPtr())
            return *text;
        // An integer plist is accepted as its decimal text; reals and other types are not.
        if (value.isInteger())
            return std::to_string(*value.integerPtr());
        return std::nullopt;
    case Kind::Integer:
        if (auto n = numberOf(value); n && fitsExifInteger(*n))
            return std::to_string(std::llround(*n));
        return std::nullopt;
    case Kind::IntegerArray:
    // Both kinds share the list reading and the 32-bit check; an empty array is refused.
    case Kind::ByteArray: {
        auto numbers = numbersOf(value);
        if (!numbers || numbers->empty())
            return std::nullopt;
        std::vector<std::string> parts;
        for (double n : *numbers) {
            if (!fitsExifInteger(n))
                return std::nullopt;
            parts.push_back(std::to_string(std::llround(n)));
        }
        return joined(parts);
    }
    case Kind::Real:
        if (auto n = numberOf(value))
            return rationalText(*n);
        return std::nullopt;
    case Kind::RealArray: {
        auto numbers = numbersOf(value);
        if (!numbers || numbers->empty())
            return std::nullopt;
        std::vector<std::string> parts;
        for (double n : *numbers)
            parts.push_back(rationalText(n));
        return joined(parts);
    }
    case Kind::Version: return versionText(value);
    case Kind::GPSCoordinate:
        if (auto n = numberOf(value))
            return coordinateText(*n);
        return std::nullopt;
    case Kind::GPSTime: return timeText(value);
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

}
