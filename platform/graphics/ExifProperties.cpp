/*
 * Converts photo metadata between Exiv2's EXIF and XMP data and a plist dictionary of image
 * properties grouped under the TIFF, Exif and GPS dictionary keys. One table pairs each property
 * key with an Exiv2 key and a Kind, and that Kind decides how a value is read into a plist value
 * and turned back into the text form that Exiv2 parses when writing. `read` walks the table and
 * then adds XMP properties under the custom prefix to the Exif dictionary. It also lifts an
 * orientation from 1 to 8 to the top level. `write` calls `exiv2support::initialize` first. It
 * merges the TIFF and Exif dictionaries into the existing EXIF but replaces the whole GPSInfo
 * group, sends unknown Exif keys to custom XMP, and writes the orientation once at the end.
 */
#include "platform/graphics/ExifProperties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace exifproperties {

namespace {

// How a tag's value converts in both directions; `readValue` and `exiv2Text` each switch over
// every case.
enum class Kind {
    Text,
    Integer,
    IntegerArray,   // always an array, even of one (ISOSpeedRatings)
    Real,
    RealArray,
    Version,         // four undefined digits "0232" <-> [2, 3, 2]
    ByteArray,       // bytes <-> array of integers (GPSVersion; also from "2.2.0.0")
    GPSCoordinate,   // degrees, minutes, seconds <-> decimal degrees
    GPSTime,         // hours, minutes, seconds <-> "HH:mm:ss.SS"
};

// One row of the table: a property `key` inside `dictionary`, the Exiv2 key it is stored under,
// and how its value converts.
struct Tag {
    const char* dictionary;
    const char* key;
    const char* exiv2Key;
    Kind kind;
};

using namespace ImageProperty;

// `read` outputs properties in the order of this table, and `findTag` returns the first row whose
// dictionary and key both match. Each dictionary and key pair must therefore appear only once.
const Tag kTags[] = {
    {TIFFDictionary, TIFFMake, "Exif.Image.Make", Kind::Text},
    {TIFFDictionary, TIFFModel, "Exif.Image.Model", Kind::Text},
    {TIFFDictionary, TIFFSoftware, "Exif.Image.Software", Kind::Text},
    {TIFFDictionary, TIFFDateTime, "Exif.Image.DateTime", Kind::Text},
    {TIFFDictionary, TIFFOrientation, "Exif.Image.Orientation", Kind::Integer},
    {TIFFDictionary, "XResolution", "Exif.Image.XResolution", Kind::Real},
    {TIFFDictionary, "YResolution", "Exif.Image.YResolution", Kind::Real},
    {TIFFDictionary, "ResolutionUnit", "Exif.Image.ResolutionUnit", Kind::Integer},
    {TIFFDictionary, "ImageDescription", "Exif.Image.ImageDescription", Kind::Text},
    {TIFFDictionary, "Artist", "Exif.Image.Artist", Kind::Text},
    {TIFFDictionary, "Copyright", "Exif.Image.Copyright", Kind::Text},
    {TIFFDictionary, "HostComputer", "Exif.Image.HostComputer", Kind::Text},

    {ExifDictionary, ExifExposureTime, "Exif.Photo.ExposureTime", Kind::Real},
    {ExifDictionary, ExifFNumber, "Exif.Photo.FNumber", Kind::Real},
    {ExifDictionary, "ExposureProgram", "Exif.Photo.ExposureProgram", Kind::Integer},
    {ExifDictionary, ExifISOSpeedRatings, "Exif.Photo.ISOSpeedRatings", Kind::IntegerArray},
    {ExifDictionary, "ExifVersion", "Exif.Photo.ExifVersion", Kind::Version},
    {ExifDictionary, ExifDateTimeOriginal, "Exif.Photo.DateTimeOriginal", Kind::Text},
    {ExifDictionary, ExifDateTimeDigitized, "Exif.Photo.DateTimeDigitized", Kind::Text},
    {ExifDictionary, "OffsetTime", "Exif.Photo.OffsetTime", Kind::Text},
    {ExifDictionary, "OffsetTimeOriginal", "Exif.Photo.OffsetTimeOriginal", Kind::Text},
    {ExifDictionary, "OffsetTimeDigitized", "Exif.Photo.OffsetTimeDigitized", Kind::Text},
    {ExifDictionary, "ComponentsConfiguration", "Exif.Photo.ComponentsConfiguration", Kind::ByteArray},
    {ExifDictionary, "ShutterSpeedValue", "Exif.Photo.ShutterSpeedValue", Kind::Real},
    {ExifDictionary, "ApertureValue", "Exif.Photo.ApertureValue", Kind::Real},
    {ExifDictionary, "BrightnessValue", "Exif.Photo.BrightnessValue", Kind::Real},
    {ExifDictionary, "ExposureBiasValue", "Exif.Photo.ExposureBiasValue", Kind::Real},
    {ExifDictionary, "MaxApertureValue", "Exif.Photo.MaxApertureValue", Kind::Real},
    {ExifDictionary, "SubjectDistance", "Exif.Photo.SubjectDistance", Kind::Real},
    {ExifDictionary, "MeteringMode", "Exif.Photo.MeteringMode", Kind::Integer},
    {ExifDictionary, "LightSource", "Exif.Photo.LightSource", Kind::Integer},
    {ExifDictionary, "Flash", "Exif.Photo.Flash", Kind::Integer},
    {ExifDictionary, ExifFocalLength, "Exif.Photo.FocalLength", Kind::Real},
    {ExifDictionary, "SubjectArea", "Exif.Photo.SubjectArea", Kind::IntegerArray},
    {ExifDictionary, "SubsecTime", "Exif.Photo.SubSecTime", Kind::Text},
    {ExifDictionary, "SubsecTimeOriginal", "Exif.Photo.SubSecTimeOriginal", Kind::Text},
    {ExifDictionary, "SubsecTimeDigitized", "Exif.Photo.SubSecTimeDigitized", Kind::Text},
    {ExifDictionary, "FlashPixVersion", "Exif.Photo.FlashpixVersion", Kind::Version},
    {ExifDictionary, "ColorSpace", "Exif.Photo.ColorSpace", Kind::Integer},
    {ExifDictionary, ExifPixelXDimension, "Exif.Photo.PixelXDimension", Kind::Integer},
    {ExifDictionary, ExifPixelYDimension, "Exif.Photo.PixelYDimension", Kind::Integer},
    {ExifDictionary, "SensingMethod", "Exif.Photo.SensingMethod", Kind::Integer},
    {ExifDictionary, "FileSource", "Exif.Photo.FileSource", Kind::Integer},
    {ExifDictionary, "SceneType", "Exif.Photo.SceneType", Kind::Integer},
    {ExifDictionary, "CustomRendered", "Exif.Photo.CustomRendered", Kind::Integer},
    {ExifDictionary, "ExposureMode", "Exif.Photo.ExposureMode", Kind::Integer},
    {ExifDictionary, "WhiteBalance", "Exif.Photo.WhiteBalance", Kind::Integer},
    {ExifDictionary, "DigitalZoomRatio", "Exif.Photo.DigitalZoomRatio", Kind::Real},
    {ExifDictionary, "FocalLenIn35mmFilm", "Exif.Photo.FocalLengthIn35mmFilm", Kind::Integer},
    {ExifDictionary, "SceneCaptureType", "Exif.Photo.SceneCaptureType", Kind::Integer},
    {ExifDictionary, "Contrast", "Exif.Photo.Contrast", Kind::Integer},
    {ExifDictionary, "Saturation", "Exif.Photo.Saturation", Kind::Integer},
    {ExifDictionary, "Sharpness", "Exif.Photo.Sharpness", Kind::Integer},
    {ExifDictionary, "SubjectDistRange", "Exif.Photo.SubjectDistanceRange", Kind::Integer},
    {ExifDictionary, "ImageUniqueID", "Exif.Photo.ImageUniqueID", Kind::Text},
    {ExifDictionary, "CameraOwnerName", "Exif.Photo.CameraOwnerName", Kind::Text},
    {ExifDictionary, "BodySerialNumber", "Exif.Photo.BodySerialNumber", Kind::Text},
    {ExifDictionary, "LensSpecification", "Exif.Photo.LensSpecification", Kind::RealArray},
    {ExifDictionary, "LensMake", "Exif.Photo.LensMake", Kind::Text},
    {ExifDictionary, ExifLensModel, "Exif.Photo.LensModel", Kind::Text},
    {ExifDictionary, "LensSerialNumber", "Exif.Photo.LensSerialNumber", Kind::Text},

    {GPSDictionary, ImageProperty::GPSVersion, "Exif.GPSInfo.GPSVersionID", Kind::ByteArray},
    {GPSDictionary, GPSLatitudeRef, "Exif.GPSInfo.GPSLatitudeRef", Kind::Text},
    {GPSDictionary, GPSLatitude, "Exif.GPSInfo.GPSLatitude", Kind::GPSCoordinate},
    {GPSDictionary, GPSLongitudeRef, "Exif.GPSInfo.GPSLongitudeRef", Kind::Text},
    {GPSDictionary, GPSLongitude, "Exif.GPSInfo.GPSLongitude", Kind::GPSCoordinate},
    {GPSDictionary, GPSAltitudeRef, "Exif.GPSInfo.GPSAltitudeRef", Kind::Integer},
    {GPSDictionary, GPSAltitude, "Exif.GPSInfo.GPSAltitude", Kind::Real},
    {GPSDictionary, GPSTimeStamp, "Exif.GPSInfo.GPSTimeStamp", Kind::GPSTime},
    {GPSDictionary, "Satellites", "Exif.GPSInfo.GPSSatellites", Kind::Text},
    {GPSDictionary, "Status", "Exif.GPSInfo.GPSStatus", Kind::Text},
    {GPSDictionary, "MeasureMode", "Exif.GPSInfo.GPSMeasureMode", Kind::Text},
    {GPSDictionary, "DOP", "Exif.GPSInfo.GPSDOP", Kind::Real},
    {GPSDictionary, "SpeedRef", "Exif.GPSInfo.GPSSpeedRef", Kind::Text},
    {GPSDictionary, "Speed", "Exif.GPSInfo.GPSSpeed", Kind::Real},
    {GPSDictionary, "TrackRef", "Exif.GPSInfo.GPSTrackRef", Kind::Text},
    {GPSDictionary, "Track", "Exif.GPSInfo.GPSTrack", Kind::Real},
    {GPSDictionary, "ImgDirectionRef", "Exif.GPSInfo.GPSImgDirectionRef", Kind::Text},
    {GPSDictionary, "ImgDirection", "Exif.GPSInfo.GPSImgDirection", Kind::Real},
    {GPSDictionary, "MapDatum", "Exif.GPSInfo.GPSMapDatum", Kind::Text},
    {GPSDictionary, "DestLatitudeRef", "Exif.GPSInfo.GPSDestLatitudeRef", Kind::Text},
    {GPSDictionary, "DestLatitude", "Exif.GPSInfo.GPSDestLatitude", Kind::GPSCoordinate},
    {GPSDictionary, "DestLongitudeRef", "Exif.GPSInfo.GPSDestLongitudeRef", Kind::Text},
    {GPSDictionary, "DestLongitude", "Exif.GPSInfo.GPSDestLongitude", Kind::GPSCoordinate},
    {GPSDictionary, "DestBearingRef", "Exif.GPSInfo.GPSDestBearingRef", Kind::Text},
    {GPSDictionary, "DestBearing", "Exif.GPSInfo.GPSDestBearing", Kind::Real},
    {GPSDictionary, "DestDistanceRef", "Exif.GPSInfo.GPSDestDistanceRef", Kind::Text},
    {GPSDictionary, "DestDistance", "Exif.GPSInfo.GPSDestDistance", Kind::Real},
    {GPSDictionary, GPSDateStamp, "Exif.GPSInfo.GPSDateStamp", Kind::Text},
    {GPSDictionary, "Differental", "Exif.GPSInfo.GPSDifferential", Kind::Integer},
    {GPSDictionary, "HPositioningError", "Exif.GPSInfo.GPSHPositioningError", Kind::Real},
};

// This is a linear search over the table. A key missing from the table makes `write` either store
// it as custom XMP (Exif dictionary only) or leave it out with a warning.
const Tag* findTag(const std::string& dictionary, const std::string& key)
{
    for (const Tag& tag : kTags)
        if (dictionary == tag.dictionary && key == tag.key)
            return &tag;
    return nullptr;
}

// For example, the key "Foo" becomes "Xmp.<prefix>.Foo". `read` finds it again by comparing the
// datum's group name with the same prefix.
std::string customXmpKey(const std::string& key)
{
    return std::string("Xmp.") + exiv2support::kCustomPrefix + "." + key;
}

// XML names without the dot, which exiv2 takes as a path separator.
bool isUsableXmpName(const std::string& key)
{
    // The name must start with a letter or an underscore, and after that only letters, digits, '_'
    // and '-' may follow. So "Lens-Name" passes, while "1st" and "a.b" fail.
    if (key.empty() || !(std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_'))
        return false;
    for (char c : key)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

// ---- reading ----

std::optional<double> rationalValue(const Exiv2::Value& value, long index)
{
    // A zero denominator gives no number rather than an infinity, so the tag is dropped instead of
    // being stored as inf.
    Exiv2::Rational r = value.toRational(index);
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

// Unsigned rationals come back through a signed pair: read the 32 bits as unsigned again.
std::optional<double> unsignedRationalValue(const Exiv2::Value& value, long index)
{
    // Signed rationals keep their sign here, because only the unsigned type needs the
    // reinterpretation below.
    if (value.typeId() != Exiv2::unsignedRational)
        return rationalValue(value, index);
    Exiv2::Rational r = value.toRational(index);
    if (r.second == 0)
        return std::nullopt;
    // For example, a stored 3000000000/1 comes back from the signed pair as a negative numerator.
    // Casting it back to uint32 gives 3e9 again.
    return double(uint32_t(r.first)) / double(uint32_t(r.second));
}

std::string trimmedText(const Exiv2::Value& value)
{
    std::string text = value.toString();
    // Fixed-length EXIF text fields are often padded with NULs or spaces, and this strips that
    // padding from the end.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    // EXIF text is any bytes; one that is not UTF-8 was most likely written in Latin-1.
    return utf8::isValid(text) ? text : utf8::fromLatin1(text);
}

std::string formatSeconds(const Exiv2::Value& value)
{
    // Term 2 is the seconds of a GPS time. The caller has already checked that this term's
    // denominator is not zero.
    Exiv2::Rational r = value.toRational(2);
    uint32_t num = uint32_t(r.first), den = uint32_t(r.second);
    int decimals = 0;
    // This counts trailing zeros of the denominator. With 1234/100 it finds two decimals, and with
    // 1/1 it finds none.
    for (uint32_t d = den; d > 1 && d % 10 == 0; d /= 10)
        ++decimals;
    // A denominator that is exactly a power of ten keeps its own precision. So 40000001/10000000
    // prints seven decimals as "04.0000001".
    bool powerOfTen = den > 0 && std::pow(10.0, decimals) == double(den);
    double seconds = double(num) / den;
    if (!powerOfTen)
        decimals = seconds == std::floor(seconds) ? 0 : 2;
    char text[32];
    // The width is the decimals plus two integer digits and the dot, so the seconds are always
    // zero-padded to two digits. For example, 5/1 prints "05" and 1234/100 prints "12.34".
    std::snprintf(text, sizeof text, "%0*.*f", decimals ? decimals + 3 : 2, decimals, seconds);
    return text;
}

std::optional<plist::Value> readValue(const Exiv2::Value& value, Kind kind)
{
    long count = value.count();
    // An empty value yields no property at all, so `read` never adds an empty entry for a tag that
    // is present.
    if (count == 0)
        return std::nullopt;
    switch (kind) {
    case Kind::Text: return plist::Value(trimmedText(value));
    // Only the first component is kept, even if the tag holds more.
    case Kind::Integer: return plist::Value(int64_t(value.toLong(0)));
    case Kind::IntegerArray:
    case Kind::ByteArray: {
        plist::Array array;
        for (long i = 0; i < count; ++i)
            array.emplace_back(int64_t(value.toLong(i)));
        return plist::Value(std::move(array));
    }
    case Kind::Real:
        if (auto v = unsignedRationalValue(value, 0))
            return plist::Value(*v);
        return std::nullopt;
    case Kind::RealArray: {
        plist::Array array;
        // Components with a zero denominator are skipped, which can make the array shorter than
        // the stored count.
        for (long i = 0; i < count; ++i)
            if (auto v = unsignedRationalValue(value, i))
                array.emplace_back(*v);
        return plist::Value(std::move(array));
    }
    case Kind::Version: {
        if (count != 4)
            return std::nullopt;
        // The stored bytes are digit characters. For example, "0232" gives digits 0,2,3,2, which
        // makes [0*10+2, 3, 2] = [2, 3, 2].
        auto digit = [&](long i) { return int64_t(value.toLong(i) - '0'); };
        return plist::Value(plist::Array{digit(0) * 10 + digit(1), digit(2), digit(3)});
    }
    case Kind::GPSCoordinate: {
        if (count != 3)
            return std::nullopt;
        auto d = unsignedRationalValue(value, 0), m = unsignedRationalValue(value, 1),
             s = unsignedRationalValue(value, 2);
        if (!d || !m || !s)
            return std::nullopt;
        // No latitude or longitude lies beyond 180 degrees; the writer keeps none that does.
        const double degrees = *d + *m / 60 + *s / 3600;
        if (!(degrees <= 180))
            return std::nullopt;
        return plist::Value(degrees);
    }
    case Kind::GPSTime: {
        if (count != 3)
            return std::nullopt;
        auto h = unsignedRationalValue(value, 0), m = unsignedRationalValue(value, 1),
             s = unsignedRationalValue(value, 2);
        // A crafted photo can hold any 32-bit terms; a time of day outside its range is no time at all.
        if (!h || !m || !s || !(*h >= 0 && *h < 24) || !(*m >= 0 && *m < 60) || !(*s >= 0 && *s < 61))
            return std::nullopt;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:", int(*h), int(*m));
        // The hours and minutes come from the validated values. The seconds are formatted
        // separately from the raw rational so that their stored precision is kept.
        return plist::Value(std::string(text) + formatSeconds(value));
    }
    }
    return std::nullopt;
}

// ---- writing ----

// The closest fraction with a denominator up to a million whose terms fit 32 bits.
std::pair<uint32_t, uint32_t> fractionOf(double value)
{
    // Zero, negatives and NaN all become 0/1. `rationalText` carries the sign separately.
    if (!(value > 0))
        return {0, 1};
    // Values this large are clamped to the largest signed 32-bit integer over 1.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return {uint32_t(std::numeric_limits<int32_t>::max()), 1};
    // This is a continued-fraction expansion: h/k are the successive convergents, seeded as 0/1
    // and 1/0. For example, 0.5 gives a=0, leading to 0/1, then a=2, leading to 1/2, with nothing
    // left over.
    int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double x = value;
    for (int i = 0; i < 40; ++i) {
        double a = std::floor(x);
        int64_t h2 = int64_t(a) * h1 + h0, k2 = int64_t(a) * k1 + k0;
        // The expansion stops before a convergent whose denominator exceeds a million or whose
        // numerator leaves the 32-bit range. In that case the last convergent that fit is kept.
        if (k2 > 1000000 || h2 > std::numeric_limits<int32_t>::max())
            break;
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        double rest = x - a;
        // The loop stops once the remainder vanishes or the convergent matches the value to a
        // relative 1e-12.
        if (rest < 1e-12 || std::abs(double(h1) / double(k1) - value) < 1e-12 * value)
            break;
        x = 1 / rest;
    }
    if (k1 == 0)
        return {uint32_t(std::lround(value)), 1};
    return {uint32_t(h1), uint32_t(k1)};
}

std::string rationalText(double value)
{
    // The sign goes in front of the fraction of the magnitude, so -0.5 becomes "-1/2". A value
    // that rounds to 0 gives "0/1" without a minus sign.
    auto [num, den] = fractionOf(std::abs(value));
    std::string text = value < 0 && num != 0 ? "-" : "";
    text += std::to_string(num);
    text += '/';
    text += std::to_string(den);
    return text;
}

std::optional<double> numberOf(const plist::Value& value)
{
    // Numbers are taken as they are, and strings must parse entirely as a number. So "12" and
    // "1.5e3" are accepted, while "12px" and "" are not.
    if (value.isNumber())
        return value.numberOr(0);
    if (auto text = value.stringPtr()) {
        char* end = nullptr;
        double number = std::strtod(text->c_str(), &end);
        if (end != text->c_str() && *end == '\0')
            return number;
    }
    return std::nullopt;
}

std::optional<std::vector<double>> numbersOf(const plist::Value& value)
{
    std::vector<double> numbers;
    // Each item of an array must be a number, or the whole value is refused.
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
            // An empty part, as in "2..0" or a trailing dot, refuses the whole value.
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
    // The range runs from INT32_MIN to UINT32_MAX, so both the signed and the unsigned 32-bit tag
    // types can accept the rounded value.
    return n >= double(std::numeric_limits<int32_t>::min()) && n <= double(std::numeric_limits<uint32_t>::max());
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

std::optional<std::string> coordinateText(double degrees)
{
    // Only the magnitude is written, because `gpsWithReferences` has already moved the sign into
    // the reference tag.
    degrees = std::abs(degrees);
    if (!(degrees <= 180))   // no latitude or longitude; also keeps the integer conversions below defined
        return std::nullopt;
    int64_t whole = int64_t(std::floor(degrees));
    double minutesExact = (degrees - double(whole)) * 60;
    int64_t minutes = int64_t(std::floor(minutesExact));
    // For example, 48.8584 gives 48 whole degrees, minutesExact 51.504, 51 minutes and 30.24 s,
    // which makes "48/1 51/1 30240000/1000000".
    int64_t microseconds = std::llround((minutesExact - double(minutes)) * 60 * 1e6);
    // When the seconds round up to a full minute, the minute is carried forward. A further carry
    // into the degrees follows when the minutes reach 60, so seconds and minutes each stay below
    // 60.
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

// Seconds keep six decimals (microseconds): a time read with more (a photo may store 40000001/10000000) is
// rounded to them, never dropped, and stays inside the minute the reader accepts.
std::optional<std::string> timeText(const plist::Value& value)
{
    auto text = value.stringPtr();
    if (!text)
        return std::nullopt;
    int hours = 0, minutes = 0;
    char secondsText[32] = {};
    // At most 31 characters are read into the 32-byte seconds buffer. The input must have hours,
    // minutes and seconds separated by colons, or it is refused.
    if (std::sscanf(text->c_str(), "%d:%d:%31s", &hours, &minutes, secondsText) != 3)
        return std::nullopt;
    const std::string seconds = secondsText;
    const size_t dot = seconds.find('.');
    const std::string whole = seconds.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : seconds.substr(dot + 1);
    constexpr size_t keptDecimals = 6;
    const std::string kept = fraction.substr(0, keptDecimals);
    const std::string digits = whole + kept;
    // There are at most nine digits in total and at most nine fraction digits, all of them
    // decimal. This keeps `std::stoull` within range, and it also refuses signs and exponents.
    if (digits.empty() || digits.size() > 9 || fraction.size() > 9
        || (whole + fraction).find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    uint64_t denominator = 1;
    for (size_t i = 0; i < kept.size(); ++i)
        denominator *= 10;
    // For example, "56.1234567" keeps "123456", giving 56123456/1000000. The dropped '7' is 5 or
    // more, so the value rounds up to 56123457.
    uint64_t numerator = std::stoull(digits);
    if (fraction.size() > keptDecimals && fraction[keptDecimals] >= '5')
        numerator = std::min(numerator + 1, 61 * denominator - 1);
    return std::to_string(hours) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(numerator) + "/"
        + std::to_string(denominator);
}

std::optional<std::string> versionText(const plist::Value& value)
{
    // A four-character string is taken as the stored digit characters themselves. Each character
    // is written as its byte value, which is the form Exiv2 reads for undefined bytes.
    if (auto text = value.stringPtr(); text && text->size() == 4)
        return joined({std::to_string(int((*text)[0])), std::to_string(int((*text)[1])),
                       std::to_string(int((*text)[2])), std::to_string(int((*text)[3]))});
    auto numbers = numbersOf(value);
    if (!numbers || numbers->empty() || numbers->size() > 3)
        return std::nullopt;
    for (double n : *numbers)
        if (!(n >= 0 && n < 100))
            return std::nullopt;
    // Each number is truncated toward zero. For example, 2.2 gives major 2, and [2, 3, 2] gives
    // the bytes of "0232".
    int major = int((*numbers)[0]);
    int minor = numbers->size() > 1 ? int((*numbers)[1]) : 0;
    int patch = numbers->size() > 2 ? int((*numbers)[2]) : 0;
    if (major > 99 || minor > 9 || patch > 9)
        return std::nullopt;
    // Each digit is written as the byte value of its character. So major 2, minor 3 and patch 2
    // are written as "48 50 51 50".
    return joined({std::to_string('0' + major / 10), std::to_string('0' + major % 10), std::to_string('0' + minor),
                   std::to_string('0' + patch)});
}

// The exiv2 text form of a property value for a tag, or nullopt when the value does not fit the tag.
std::optional<std::string> exiv2Text(const plist::Value& value, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        if (auto text = value.stringPtr())
            return *text;
        // An integer is accepted as text too, but a real number or another kind of value is not.
        if (value.isInteger())
            return std::to_string(*value.integerPtr());
        return std::nullopt;
    case Kind::Integer:
        if (auto n = numberOf(value); n && fitsExifInteger(*n))
            return std::to_string(std::llround(*n));
        return std::nullopt;
    case Kind::IntegerArray:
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
        // Unlike integer arrays, reals have no range check here, because `fractionOf` clamps each
        // one into 32-bit terms.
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
    return std::nullopt;
}

void setTag(Exiv2::ExifData& exif, const Tag& tag, const plist::Value& value)
{
    // Setting null removes the tag. A null value asks for the tag's removal rather than leaving
    // the tag unchanged.
    Exiv2::ExifKey key(tag.exiv2Key);
    if (value.isNull()) {
        if (auto it = exif.findKey(key); it != exif.end())
            exif.erase(it);
        return;
    }
    auto text = exiv2Text(value, tag.kind);
    // The value's type comes from the tag's default in Exiv2, and parsing the text into that type
    // is the final check. A failed parse leaves any existing value untouched.
    auto exivValue = Exiv2::Value::create(key.defaultTypeId());
    if (!text || exivValue->read(*text) != 0) {
        zlog::warning("image property ", tag.dictionary, " ", tag.key, " left out: its value does not fit the tag");
        return;
    }
    exif[tag.exiv2Key].setValue(exivValue.get());
}

void setCustom(Exiv2::XmpData& xmp, const std::string& key, const plist::Value& value)
{
    if (!isUsableXmpName(key)) {
        zlog::warning("image property {Exif} ", key, " left out: not usable as an XMP name");
        return;
    }
    Exiv2::XmpKey xmpKey(customXmpKey(key));
    // The old entry is erased first so that the new value replaces it rather than being added
    // beside it. Because of this, null ends up as a removal.
    if (auto it = xmp.findKey(xmpKey); it != xmp.end())
        xmp.erase(it);
    if (value.isNull())
        return;
    if (auto text = value.stringPtr())
        xmp[xmpKey.key()] = *text;
    else if (value.isInteger())
        xmp[xmpKey.key()] = std::to_string(*value.integerPtr());
    else if (auto n = value.realPtr()) {
        char text[32];
        // %.17g prints enough digits for any double to read back as the same value.
        std::snprintf(text, sizeof text, "%.17g", *n);
        xmp[xmpKey.key()] = std::string(text);
    } else
        zlog::warning("image property {Exif} ", key, " left out: only texts and numbers are kept");
}

// A negative coordinate or altitude becomes its size and a reference, as EXIF stores them.
plist::Dict gpsWithReferences(plist::Dict gps)
{
    auto signToReference = [&](const char* key, const char* refKey, plist::Value negativeRef,
                               plist::Value positiveRef) {
        auto it = gps.find(key);
        if (it == gps.end())
            return;
        auto number = numberOf(it->second);
        if (!number)
            return;
        // For example, a latitude of -33.9 becomes "S" and 33.9. A positive value keeps a
        // reference the caller gave and otherwise gets the positive one, which is "N", "E" or 0.
        if (*number < 0)
            gps[refKey] = negativeRef;
        else if (!gps.count(refKey))
            gps[refKey] = positiveRef;
        // A value that is not a number is left as it is, and its reference stays as well.
        it->second = std::abs(*number);
    };
    signToReference(GPSLatitude, GPSLatitudeRef, "S", "N");
    signToReference(GPSLongitude, GPSLongitudeRef, "W", "E");
    signToReference(GPSAltitude, GPSAltitudeRef, 1, 0);
    return gps;
}

void eraseGroup(Exiv2::ExifData& exif, const std::string& group)
{
    // `erase` returns the next element, so the iterator only advances by hand past elements it
    // keeps.
    for (auto it = exif.begin(); it != exif.end();)
        it = it->groupName() == group ? exif.erase(it) : std::next(it);
}

}

plist::Dict read(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp)
{
    plist::Dict properties;
    for (const Tag& tag : kTags) {
        auto it = exif.findKey(Exiv2::ExifKey(tag.exiv2Key));
        if (it == exif.end())
            continue;
        if (auto value = readValue(it->value(), tag.kind)) {
            // A dictionary is created only once one of its tags yields a value, so a photo without
            // GPS gets no GPS dictionary.
            plist::Value& dictionary = properties[tag.dictionary];
            if (!dictionary.isDict())
                dictionary = plist::Dict{};
            (*dictionary.dictPtr())[tag.key] = std::move(*value);
        }
    }
    for (const auto& datum : xmp) {
        // Only XMP properties under the custom prefix are read back, and they are always read back
        // as text into the Exif dictionary, whatever type they were written with.
        if (datum.groupName() != exiv2support::kCustomPrefix)
            continue;
        plist::Value& dictionary = properties[ExifDictionary];
        if (!dictionary.isDict())
            dictionary = plist::Dict{};
        (*dictionary.dictPtr())[datum.tagName()] = datum.toString();
    }
    // Looked up without operator[], which would leave a null {TIFF} behind in a photo that has none.
    if (auto tiff = properties.find(TIFFDictionary); tiff != properties.end() && tiff->second.isDict()) {
        plist::Dict& dictionary = *tiff->second.dictPtr();
        if (auto orientation = dictionary.find(TIFFOrientation); orientation != dictionary.end()) {
            // Eight orientations exist: any other number is none (and a copy written would leave it out).
            const int64_t* n = orientation->second.integerPtr();
            // A valid orientation is copied to the top level and kept in the TIFF dictionary as
            // well.
            if (n && *n >= 1 && *n <= 8)
                properties[Orientation] = orientation->second;
            else
                dictionary.erase(orientation);
        }
        // If the orientation was the dictionary's only entry and it was dropped, the TIFF
        // dictionary is removed as well.
        if (dictionary.empty())
            properties.erase(tiff);
    }
    return properties;
}

int orientationIn(const plist::Dict& properties)
{
    // The lookup works on a copy, so indexing keys that are not there never changes the caller's
    // dictionary.
    plist::Value all(properties);
    // The top-level Orientation wins over the TIFF orientation, and the TIFF orientation wins over
    // an Orientation inside Exif. The first one from 1 to 8 is used.
    for (const plist::Value* candidate :
         {&all[Orientation], &all[TIFFDictionary][TIFFOrientation], &all[ExifDictionary][Orientation]}) {
        if (auto n = numberOf(*candidate); n && *n >= 1 && *n <= 8)
            return int(*n);
    }
    // 0 means no usable orientation, in which case `write` leaves the EXIF orientation as it was.
    return 0;
}

void write(const plist::Dict& properties, Exiv2::ExifData& exif, Exiv2::XmpData& xmp)
{
    exiv2support::initialize();
    // Any other top-level keys are ignored here, apart from the orientation handled at the end.
    for (const char* dictionaryKey : {TIFFDictionary, ExifDictionary, GPSDictionary}) {
        auto found = properties.find(dictionaryKey);
        if (found == properties.end())
            continue;
        const plist::Dict* given = found->second.dictPtr();
        if (!given) {
            zlog::warning("image property ", dictionaryKey, " left out: not a dictionary");
            continue;
        }
        // This is a copy, because `gpsWithReferences` rewrites the values and the caller's
        // properties must stay unchanged.
        plist::Dict dictionary = *given;
        if (dictionaryKey == std::string(GPSDictionary)) {
            // All existing GPS tags are removed before the given GPS dictionary is written. So a
            // GPS dictionary replaces the photo's location entirely, and a GPS tag left out of it
            // is deleted.
            eraseGroup(exif, "GPSInfo");
            dictionary = gpsWithReferences(std::move(dictionary));
        }
        for (const auto& [key, value] : dictionary) {
            // Skipping orientation here keeps a TIFF or Exif entry from overriding the one that
            // `orientationIn` chooses.
            if (key == Orientation)
                continue;   // written once below
            if (const Tag* tag = findTag(dictionaryKey, key))
                setTag(exif, *tag, value);
            else if (dictionaryKey == std::string(ExifDictionary))
                setCustom(xmp, key, value);
            else
                zlog::warning("image property ", dictionaryKey, " ", key, " left out: no such tag");
        }
    }
    if (int orientation = orientationIn(properties))
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
}

}
