// The table of image-property keys and the EXIF tags that hold them, and whether a value fits its tag, in one
// place for the reader and the writer alike.

#include "platform/graphics/ExifTags.h"

#include "platform/graphics/ImagePropertyKeys.h"

namespace exifproperties {

namespace {

using namespace ImageProperty;

// Each row ties a dictionary and key to an exiv2 EXIF key and to the Kind that governs conversion
// in both directions, e.g. {Exif} "FocalLenIn35mmFilm" to Exif.Photo.FocalLengthIn35mmFilm as an
// Integer. read() walks the rows in order and findTag() searches them for write(), so a row added
// here is both read and written. The stored type comes from exiv2's default for the key, not from
// the row. write() keeps an {Exif} key missing from the table in XMP instead, and drops a missing
// {TIFF} or {GPS} key with a warning.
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
    {ExifDictionary, ExifLensMake, "Exif.Photo.LensMake", Kind::Text},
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

}

// The span covers the whole static array, so it stays valid for the life of the program.
std::span<const Tag> tags() { return kTags; }

// Returns null when the value cannot be stored in the tag. write() calls it through setTag to
// build each tag. read() calls it on every value it reads and keeps only those that would convert
// back, so whatever read() returns can be written again without loss at this step.
std::unique_ptr<Exiv2::Value> exiv2Value(const Tag& tag, const plist::Value& value)
{
    // The text built here for the row's Kind is what exiv2 parses below; when nothing is built,
    // the conversion ends with null.
    auto text = exiv2Text(value, tag.kind);
    if (!text)
        return nullptr;
    // The type comes from exiv2's tag information for the key, e.g. an unsigned rational for
    // Exif.Photo.ExposureTime, so a row's Kind never selects it.
    const Exiv2::TypeId type = Exiv2::ExifKey(tag.exiv2Key).defaultTypeId();
    // exiv2 reads "-62/1" into an unsigned fraction as 4294967234/1: a negative number fits no such tag.
    if (type == Exiv2::unsignedRational && text->find('-') != std::string::npos)
        return nullptr;
    // release() moves the object out of whatever owning pointer Value::create returns and into the
    // std::unique_ptr this function returns, which the caller owns.
    std::unique_ptr<Exiv2::Value> converted(Exiv2::Value::create(type).release());
    // read returns non-zero when exiv2 cannot parse the text as the key's type; the value is then
    // refused, and the caller leaves the tag out.
    if (converted->read(*text) != 0)
        return nullptr;
    return converted;
}

// A linear search that compares the contents of both names, case included, against every row in
// table order. The pointer it returns points into the static table and stays valid for the
// program's life. A null result makes write() store an {Exif} key in XMP and log a warning for
// other dictionaries.
const Tag* findTag(const std::string& dictionary, const std::string& key)
{
    for (const Tag& tag : kTags)
        if (dictionary == tag.dictionary && key == tag.key)
            return &tag;
    return nullptr;
}

}
