// Writes each harness's starting inputs with the project's own writers: make_seeds <seeds folder> <resources>.
#include "platform/av/media/LivePhotoMovieWriter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/photos/LibraryIndex.h"
#include "src/Classes/CaptureMetadata.h"
#include "src/Classes/LockShotWriter.h"
#include "src/Classes/ZTCaptureContext.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path s_seeds;
int s_failures = 0;

void save(const std::string& harness, const std::string& name, std::span<const uint8_t> bytes)
{
    fs::create_directories(s_seeds / harness);
    if (!files::writeAtomically(s_seeds / harness / name, bytes)) {
        std::fprintf(stderr, "make_seeds: %s/%s not written\n", harness.c_str(), name.c_str());
        ++s_failures;
    }
}

template<typename T>
void save(const std::string& harness, const std::string& name, const Result<T>& bytes)
{
    if (!bytes) {
        std::fprintf(stderr, "make_seeds: %s/%s: %s\n", harness.c_str(), name.c_str(), bytes.error().message.c_str());
        ++s_failures;
        return;
    }
    save(harness, name, *bytes);
}

plist::Value everyType()
{
    return plist::Dict{{"bool", true}, {"integer", -42}, {"big", 5'000'000'000LL}, {"real", 0.1},
                       {"string", "plain <&>"}, {"unicode", "h\xC3\xA9llo \xE6\x97\xA5\xF0\x9F\x98\x80"},
                       {"data", plist::Data{0, 1, 254, 255}}, {"date", plist::Date{1'709'647'629}},
                       {"array", plist::Array{1, "two", plist::Array{}, plist::Dict{}, "two"}},
                       {"uid", plist::uid(7)}};
}

ArchiveValue subSessions()
{
    ArchiveValue::Array list;
    for (int64_t i = 0; i < 3; ++i) {
        auto object = std::make_shared<ArchiveObject>();
        object->className = "ZTSubSessionInfo";
        object->fields = {{"Index", i}, {"Orientation", i + 1}, {"Range", ArchiveRange{uint64_t(i) * 120, 120}},
                          {"Name", "burst"}, {"Scale", 0.5}};
        list.push_back(ArchiveValue(object));
    }
    list.push_back(list.front());   // shared
    return ArchiveValue::Dict{{"sessions", list}, {"date", plist::Date{1'709'647'629}}, {"bytes", plist::Data{1, 2}}};
}

Bitmap picture(int width, int height, bool translucent)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            p[3] = translucent ? uint8_t(128 + x) : 255;
            p[0] = uint8_t(x * 255 / width * p[3] / 255);
            p[1] = uint8_t(y * 255 / height * p[3] / 255);
            p[2] = uint8_t((x + y) * 4 % 256 * p[3] / 255);
        }
    return bitmap;
}

plist::Dict capturedProperties()
{
    return {{"{Exif}", plist::Dict{{"DateTimeOriginal", "2024:03:05 14:07:09"}, {"qxZT-Time", "1709644029.250"},
                                   {"ExposureTime", 1.0 / 120}, {"FNumber", 1.8}, {"ISOSpeedRatings", plist::Array{64}}}},
            {"{TIFF}", plist::Dict{{"Make", "Tessaro"}, {"Model", "Zentrix"}, {"DateTime", "2024:03:05 14:07:09"}}},
            {"{GPS}", plist::Dict{{"Latitude", -33.8568}, {"Longitude", 151.2153}, {"Altitude", -5.5},
                                  {"GPSVersion", "2.2.0.0"}, {"TimeStamp", "03:07:09.25"}, {"DateStamp", "2024:03:05"}}},
            {"Orientation", 6}};
}

services::Location location()
{
    services::Location fix;
    fix.coordinate = {-33.8568, 151.2153};
    fix.altitude = -5.5;
    fix.timestamp = 1'709'644'029.25;
    return fix;
}

}

// The lock-screen bridge: a stored capture context, and shot folders as the lock-screen capture writes them.
static void lockScreenSeeds()
{
    ZTCaptureContext context;
    context.shootingMode = 3;
    context.delayBetweenPics = 0.1f;
    context.captureAtLaunchFromWidgetEnabled = true;
    if (auto stored = plist::serialize(plist::Value(context.encode()), plist::Format::Binary); stored) {
        stored->insert(stored->begin(), uint8_t(0));
        save("lock_screen_bridge", "context", *stored);
    }
    const fs::path session = s_seeds / "lock-screen-session";
    for (auto companion : {LockShotWriter::Companion::None, LockShotWriter::Companion::Raw}) {
        auto shot = LockShotWriter(session).writeShot(jpeg::encode(Bitmap(8, 6), 0.8).valueOr({}), 1'709'644'029.25, companion);
        if (!shot) {
            std::fprintf(stderr, "make_seeds: lock-screen shot: %s\n", shot.error().message.c_str());
            ++s_failures;
            continue;
        }
        auto metadata = files::readFile(*shot / "m.dt");
        auto photo = files::readFile(*shot / "p.im");
        if (!metadata || !photo) continue;
        plist::Data seed{1, uint8_t(metadata->size() >> 8), uint8_t(metadata->size())};
        seed.insert(seed.end(), metadata->begin(), metadata->end());
        seed.insert(seed.end(), photo->begin(), photo->end());
        save("lock_screen_bridge", "shot-" + shot->filename().string(), seed);
    }
    fs::remove_all(session);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <seeds folder> <resources folder>\n");
        return 2;
    }
    s_seeds = argv[1];
    fs::path resources = argv[2];

    for (auto format : {plist::Format::Binary, plist::Format::Xml}) {
        std::string harness = format == plist::Format::Binary ? "plist_binary" : "plist_xml";
        save(harness, "every-type", plist::serialize(everyType(), format));
        save(harness, "defaults", plist::serialize(plist::Dict{{"PHOTOS_LIMIT", 500}, {"IsGPSOn", true}}, format));
    }
    save("plist_binary", "archive", KeyedArchiver::archivedData(subSessions()));
    save("keyed_archive", "sub-sessions", KeyedArchiver::archivedData(subSessions()));
    save("keyed_archive", "strings", KeyedArchiver::archivedData(ArchiveValue::Array{"a", "b", ArchiveRange{1, 2}}));

    plist::Array records{
        plist::Dict{{"localIdentifier", "A1/L0/001"}, {"mediaType", "image"}, {"creationDate", 1'709'644'029.25},
                    {"location", plist::Dict{{"latitude", -33.8}, {"longitude", 151.2}, {"altitude", 4.0}}},
                    {"resources", plist::Array{plist::Dict{{"type", "photo"}, {"file", "IMG_0001.JPG"}},
                                               plist::Dict{{"type", "pairedVideo"}, {"file", "IMG_0001.MOV"}}}}},
        plist::Dict{{"localIdentifier", "B2/L0/001"}, {"mediaType", "video"}, {"creationDate", 17},
                    {"resources", plist::Array{plist::Dict{{"type", "video"}, {"file", "IMG_0002.MOV"}}}}}};
    fs::path library = s_seeds / "library-folder";
    fs::create_directories(library);
    if (auto written = photos::libraryindex::write(library, records); written) {
        save("library_index", "two-assets", files::readFile(library / photos::libraryindex::kFileName));
    }
    fs::remove_all(library);

    for (auto [name, metadata] : std::initializer_list<std::pair<const char*, plist::Dict>>{
             {"tagged", capturemetadata::metadata(1'709'644'029.25, location())},
             {"untagged", capturemetadata::metadata(1'709'644'029.25, std::nullopt)}}) {
        auto bytes = plist::serialize(metadata, plist::Format::Xml);
        if (bytes) {
            bytes->insert(bytes->begin(), 6);   // the harness's first byte picks the orientation
            save("photo_metadata", name, bytes);
        }
    }

    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    exifproperties::write(capturedProperties(), exif, xmp);
    save("exif", "captured", exiv2support::encodeExifBlock(exif));

    save("image_decode", "photo.jpg", jpeg::encode(picture(24, 16, false), 0.8));
    save("image_decode", "with-exif.jpg", jpeg::encode(picture(8, 8, false), 0.5, exiv2support::encodeExifBlock(exif)));
    save("image_decode", "translucent.png", png::encode(picture(12, 10, true)));
    save("image_decode", "photo.heic", heif::encode(picture(16, 16, false), ImageOrientation::Right, 0.3, {}));
    if (auto heic = heif::encode(picture(16, 16, true), ImageOrientation::LeftMirrored, 0.3,
                                 {exiv2support::encodeExifBlock(exif), "<x:xmpmeta/>"})) {
        heic->insert(heic->begin(), 3);   // the harness's first byte picks the orientation
        save("heif_box_edit", "photo-with-metadata.heic", heic);
    }

    for (const auto& entry : fs::recursive_directory_iterator(resources)) {
        if (entry.path().extension() == ".strings")
            save("strings", entry.path().parent_path().filename().string() + "-" + entry.path().filename().string(),
                 files::readFile(entry.path()));
    }

    fs::path movie = s_seeds / "live.mov";
    fs::remove(movie);
    av::LivePhotoMovie live;
    live.path = movie;
    live.dimensions = {64, 48};
    live.halfLength = 0.2;
    live.framesPerSecond = 10;
    live.contentIdentifier = "seed";
    auto written = av::writeLivePhotoMovie(live);
    if (written) {
        save("movie_open", "live.mov", files::readFile(movie));
        fs::remove(movie);
    } else {
        std::fprintf(stderr, "make_seeds: movie: %s\n", written.error().message.c_str());
        ++s_failures;
    }
    lockScreenSeeds();
    return s_failures == 0 ? 0 : 1;
}
