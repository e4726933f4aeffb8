#pragma once

// Keys of image-property dictionaries, as the platform names them. Numbers are plist numbers, texts strings,
// and multi-valued entries (ISOSpeedRatings, LensSpecification, ExifVersion, GPSVersion) arrays.
namespace ImageProperty {

// Top level.
inline constexpr char ExifDictionary[] = "{Exif}";
inline constexpr char TIFFDictionary[] = "{TIFF}";
inline constexpr char GPSDictionary[] = "{GPS}";
inline constexpr char Orientation[] = "Orientation";   // EXIF number 1-8; also in {TIFF}
inline constexpr char PixelWidth[] = "PixelWidth";     // of the stored bitmap
inline constexpr char PixelHeight[] = "PixelHeight";
inline constexpr char HasAlpha[] = "HasAlpha";
inline constexpr char ColorModel[] = "ColorModel";
inline constexpr char Depth[] = "Depth";

// {TIFF}
inline constexpr char TIFFMake[] = "Make";
inline constexpr char TIFFModel[] = "Model";
inline constexpr char TIFFSoftware[] = "Software";
inline constexpr char TIFFDateTime[] = "DateTime";
inline constexpr char TIFFOrientation[] = "Orientation";

// {Exif}
inline constexpr char ExifDateTimeOriginal[] = "DateTimeOriginal";
inline constexpr char ExifDateTimeDigitized[] = "DateTimeDigitized";
// The milliseconds of {TIFF}'s DateTime and of the two dates above, as text ("%03d").
inline constexpr char ExifSubsecTime[] = "SubsecTime";
inline constexpr char ExifSubsecTimeOriginal[] = "SubsecTimeOriginal";
inline constexpr char ExifSubsecTimeDigitized[] = "SubsecTimeDigitized";
inline constexpr char ExifExposureTime[] = "ExposureTime";
inline constexpr char ExifFNumber[] = "FNumber";
inline constexpr char ExifISOSpeedRatings[] = "ISOSpeedRatings";
inline constexpr char ExifFocalLength[] = "FocalLength";
inline constexpr char ExifPixelXDimension[] = "PixelXDimension";
inline constexpr char ExifPixelYDimension[] = "PixelYDimension";
inline constexpr char ExifLensMake[] = "LensMake";
inline constexpr char ExifLensModel[] = "LensModel";

// {GPS}
inline constexpr char GPSVersion[] = "GPSVersion";
inline constexpr char GPSLatitude[] = "Latitude";
inline constexpr char GPSLatitudeRef[] = "LatitudeRef";
inline constexpr char GPSLongitude[] = "Longitude";
inline constexpr char GPSLongitudeRef[] = "LongitudeRef";
inline constexpr char GPSAltitude[] = "Altitude";
inline constexpr char GPSAltitudeRef[] = "AltitudeRef";   // 0 above sea level, 1 below
inline constexpr char GPSTimeStamp[] = "TimeStamp";       // "HH:mm:ss" with optional fraction, UTC
inline constexpr char GPSDateStamp[] = "DateStamp";       // "yyyy:MM:dd", UTC

}
