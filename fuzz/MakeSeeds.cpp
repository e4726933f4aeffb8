// Writes each harness's starting inputs with the project's own writers: make_seeds <seeds folder> <resources>.
#include "CraftedTree.h"
#include "platform/av/capture/DngWriter.h"
#include "platform/av/capture/TiffNumbers.h"
#include "platform/av/capture/device/CaptureHardware.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/asset/LivePhotoMovieWriter.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/net/PercentEncoding.h"
#include "platform/photos/LibraryFolder.h"
#include "platform/photos/LibraryIndex.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Capture/Shooting/PendingAutoSave.h"
#include "src/Classes/Keys.h"
#include "src/Classes/LockScreen/LockScreenImportLedger.h"
#include "src/Classes/LockScreen/LockShotWriter.h"
#include "src/Classes/LockScreen/ZTCaptureContext.h"
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"
#include "src/Classes/MakerServer/PushPayload.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/SignIns/FlickrSignIn.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The seeds folder named by the first argument; `main` sets it before any seed is made, and every
// seed and scratch file of this tool lands beneath it.
fs::path s_seeds;
// Seeds are small files this tool wrote a moment before.
constexpr uint64_t kSeedBytes = uint64_t(16) << 20;
// Counts the seeds that could not be made; `main` answers 1 when it is above zero, though the run
// carries on to make the rest.
int s_failures = 0;

// Writes one seed as `<seeds>/<harness>/<name>`, making the harness's folder first; a failed write
// is reported and counted, not fatal.
void save(const std::string& harness, const std::string& name, std::span<const uint8_t> bytes)
{
    fs::create_directories(s_seeds / harness);
    if (!files::writeAtomically(s_seeds / harness / name, bytes)) {
        std::fprintf(stderr, "make_seeds: %s/%s not written\n", harness.c_str(), name.c_str());
        ++s_failures;
    }
}

// Takes a writer's result as it stands: on an error the message is printed and counted and no file
// is made, so callers can hand over `plist::serialize` and the codecs' results unchecked.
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

// One value of each property-list kind, with a number beyond 32 bits, text with markup characters
// and non-ASCII UTF-8, and an array holding empty containers and a repeated string.
plist::Value everyType()
{
    return plist::Dict{{"bool", true},
                       {"integer", -42},
                       {"big", 5'000'000'000LL},
                       {"real", 0.1},
                       {"string", "plain <&>"},
                       {"unicode", "h\xC3\xA9llo \xE6\x97\xA5\xF0\x9F\x98\x80"},
                       {"data", plist::Data{0, 1, 254, 255}},
                       {"date", plist::Date{1'709'647'629}},
                       {"array", plist::Array{1, "two", plist::Array{}, plist::Dict{}, "two"}},
                       {"uid", plist::uid(7)}};
}

// Three ZTSubSessionInfo objects whose ranges follow one another (0, 120 and 240, each 120 long),
// plus a date and data beside them.
ArchiveValue subSessions()
{
    ArchiveValue::Array list;
    for (int64_t i = 0; i < 3; ++i) {
        auto object = std::make_shared<ArchiveObject>();
        object->className = "ZTSubSessionInfo";
        object->fields = {{"Index", i},
                          {"Orientation", i + 1},
                          {"Range", ArchiveRange{uint64_t(i) * 120, 120}},
                          {"Name", "burst"},
                          {"Scale", 0.5}};
        list.push_back(ArchiveValue(object));
    }
    // The same object pointer goes into the list a second time, so the archive must refer to one
    // object from two places.
    list.push_back(list.front());   // shared
    return ArchiveValue::Dict{{"sessions", list}, {"date", plist::Date{1'709'647'629}}, {"bytes", plist::Data{1, 2}}};
}

// A gradient picture whose colour channels are scaled by the alpha byte; when translucent, alpha
// is 128 + x, which stays below 256 only while the width is under 128.
Bitmap picture(int width, int height, bool translucent)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            p[3] = translucent ? uint8_t(128 + x) : 255;
            // Integer steps in this order: at x = 6 of a width of 12, 6 * 255 / 12 is 127, then *
            // 255 / 255 stays 127 when opaque, or * 134 / 255 gives 66 when translucent.
            p[0] = uint8_t(x * 255 / width * p[3] / 255);
            p[1] = uint8_t(y * 255 / height * p[3] / 255);
            p[2] = uint8_t((x + y) * 4 % 256 * p[3] / 255);
        }
    return bitmap;
}

// Properties grouped as `exifproperties::write` takes them, with a negative latitude and altitude;
// the time and place agree with `location()` below.
plist::Dict capturedProperties()
{
    return {{"{Exif}",
             plist::Dict{{"DateTimeOriginal", "2024:03:05 14:07:09"},
                         {"qxZT-Time", "1709644029.250"},
                         {"ExposureTime", 1.0 / 120},
                         {"FNumber", 1.8},
                         {"ISOSpeedRatings", plist::Array{64}}}},
            {"{TIFF}", plist::Dict{{"Make", "Tessaro"}, {"Model", "Zentrix"}, {"DateTime", "2024:03:05 14:07:09"}}},
            {"{GPS}",
             plist::Dict{{"Latitude", -33.8568},
                         {"Longitude", 151.2153},
                         {"Altitude", -5.5},
                         {"GPSVersion", "2.2.0.0"},
                         {"TimeStamp", "03:07:09.25"},
                         {"DateStamp", "2024:03:05"}}},
            {"Orientation", 6}};
}

// The same fix as the GPS group above: coordinate, an altitude below zero and a time with a
// fractional second.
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
    // A context with settings away from their zero values, so that its encoding carries them.
    ZTCaptureContext context;
    context.shootingMode = 3;
    context.delayBetweenPics = 0.1f;
    context.captureAtLaunchFromWidgetEnabled = true;
    // The stored context goes in after a leading 0 byte, where the shot seeds below lead with 1.
    if (auto stored = plist::serialize(plist::Value(context.encode()), plist::Format::Binary); stored) {
        stored->insert(stored->begin(), uint8_t(0));
        save("lock_screen_bridge", "context", *stored);
    }
    // A scratch session folder for the writer; it is removed once both shots are read back.
    const fs::path session = s_seeds / "lock-screen-session";
    // One shot without a companion and one with a raw companion.
    for (auto companion : {LockShotWriter::Companion::None, LockShotWriter::Companion::Raw}) {
        auto shot =
            LockShotWriter(session).writeShot(jpeg::encode(Bitmap(8, 6), 0.8).valueOr({}), 1'709'644'029.25, companion);
        if (!shot) {
            std::fprintf(stderr, "make_seeds: lock-screen shot: %s\n", shot.error().message.c_str());
            ++s_failures;
            continue;
        }
        // A shot missing either file is skipped without being counted as a failure.
        auto metadata = files::readFile(*shot / "m.dt", kSeedBytes);
        auto photo = files::readFile(*shot / "p.im", kSeedBytes);
        if (!metadata || !photo)
            continue;
        // The seed: 1, the metadata's length in two big-endian bytes (300 bytes give 0x01, 0x2C),
        // the metadata, then the photo to the end.
        plist::Data seed{1, uint8_t(metadata->size() >> 8), uint8_t(metadata->size())};
        seed.insert(seed.end(), metadata->begin(), metadata->end());
        seed.insert(seed.end(), photo->begin(), photo->end());
        save("lock_screen_bridge", "shot-" + shot->filename().string(), seed);
    }
    fs::remove_all(session);
}

// Saves the text's bytes as they are, with no terminator.
void saveText(const std::string& harness, const std::string& name, const std::string& text)
{
    save(harness, name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Inputs of the harnesses that take their fields from libFuzzer's data provider: texts from the front, each
// ended by a backslash and another character, and the small numbers (counts, choices) from the back.
class ProviderInput {
public:
    // Ends a text as the data provider's random-length strings end: a backslash followed by any
    // other character. A backslash in the text is doubled so it is read back as one, so "a\b" goes
    // in as a, two backslashes, b, then backslash and "|".
    ProviderInput& text(const std::string& value)
    {
        for (char c : value) {
            m_front.push_back(uint8_t(c));
            if (c == '\\')
                m_front.push_back('\\');
        }
        m_front.push_back('\\');
        m_front.push_back('|');
        return *this;
    }
    // Added raw, with no end marker; in the seeds below it follows every text.
    ProviderInput& bytes(std::span<const uint8_t> value)
    {
        m_front.insert(m_front.end(), value.begin(), value.end());
        return *this;
    }
    // A number in 0..255 of a range that takes one byte.
    ProviderInput& small(uint8_t value)
    {
        m_back.push_back(value);
        return *this;
    }
    // A number of a range that takes two bytes (such as 0..256).
    ProviderInput& medium(uint16_t value)
    {
        m_back.push_back(uint8_t(value >> 8));
        m_back.push_back(uint8_t(value));
        return *this;
    }
    // The front as built, then the back reversed: the provider takes numbers from the last byte
    // backward, so it meets them in the order they were added.
    plist::Data made() const
    {
        plist::Data out = m_front;
        out.insert(out.end(), m_back.rbegin(), m_back.rend());
        return out;
    }

private:
    // Texts and raw bytes read from the start, and the numbers read from the end.
    plist::Data m_front, m_back;
};

// Links, push payloads, the other-applications list and Flickr's answers, as our writers and the servers' forms
// make them.
static void linkSeeds()
{
    // Link texts of each form the link handling sees: a store page, a web page, the application's
    // own scheme, the sign-in callback with its query, and a bare store number.
    saveText("links", "store-page", PushPayload::storePageAddress("284882215"));
    saveText("links", "web-page", "https://www.example.com/zentrix/help?lang=en#top");
    saveText("links", "own-intent", "zentrix://ztintent");
    saveText("links", "flickr-callback",
             std::string(FlickrSignIn::callbackURL) + "?"
                 + net::buildQuery({{"oauth_token", "72157-abcdef"}, {"oauth_verifier", "5d570a44487c16f3"}}));
    saveText("links", "store-number", "284882215");

    // Push payloads as binary property lists: one naming a store item, one an address, and one
    // with only an alert and a badge.
    const std::pair<const char*, plist::Dict> payloads[] = {
        {"store", {{"aps", plist::Dict{{"alert", "Try our new app"}, {"param", "iTunes"}, {"value", "284882215"}}}}},
        {"address",
         {{"aps", plist::Dict{{"alert", "News"}, {"param", "URL"}, {"value", "https://www.example.com/news"}}}}},
        {"alert-only", {{"aps", plist::Dict{{"alert", "Hello"}, {"badge", 1}}}}}};
    for (const auto& [name, payload] : payloads)
        save("push_payload", name, plist::serialize(payload, plist::Format::Binary));

    saveText(
        "other_apps", "two-apps",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<apps>\n"
        "  <app><id>12</id><name>Zentrix Pro</name><appleid>284882215</appleid><priority>2</priority></app>\n"
        "  <app><id>7</id><name>Caf\xC3\xA9 &amp; Co</name><appleid>389801252</appleid><priority>-1</priority></app>\n"
        "</apps>\n");

    // The opening of a successful Flickr answer, shared by the XML answers below.
    const std::string ok = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">";
    const std::pair<const char*, std::string> answers[] = {
        {"login", ok + "<user id=\"12037949754@N01\"><username>Ann Example</username></user></rsp>"},
        {"upload", ok + "<photoid>53012345678</photoid></rsp>"},
        {"photos",
         ok
             + "<photos page=\"1\" total=\"2\"><photo id=\"1\" title=\"a\"/><photo id=\"2\" "
               "title=\"b\"/></photos></rsp>"},
        {"failure",
         "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\" "
         "/></rsp>"}};
    // A leading 0 byte marks the XML answers; `std::string(1, '\0')` is needed because a "\0"
    // literal would end the text at once and add nothing.
    for (const auto& [name, answer] : answers)
        saveText("flickr_answer", name, std::string(1, '\0') + answer);
    // The token answers come in query form after a leading 1 byte.
    saveText("flickr_answer", "request-token",
             "\x01"
                 + net::buildQuery({{"oauth_callback_confirmed", "true"},
                                    {"oauth_token", "72157-abcdef"},
                                    {"oauth_token_secret", "0123456789abcdef"}}));
    saveText("flickr_answer", "access-token",
             "\x01"
                 + net::buildQuery({{"fullname", "Ann Example"},
                                    {"oauth_token", "72157-access"},
                                    {"oauth_token_secret", "fedcba9876543210"},
                                    {"user_nsid", "12037949754@N01"},
                                    {"username", "ann"}}));
}

// The Turbo list as the recorder writes it, the tone-curve file's form, the mail composer's and upload form's
// fields, and the old versions' photo lists.
// A Turbo recording as the recorder writes it: Motion-JPEG in movie fragments, its frames at the camera's uneven
// pace; three frames of 16 x 16.
static void turboMovieSeed()
{
    // Written in the seeds folder, copied to each harness, then removed.
    const fs::path movie = s_seeds / "turbo.mov";
    fs::remove(movie);
    av::VideoSettings settings;
    settings.codec = av::VideoCodec::JPEG;
    settings.width = 16;
    settings.height = 16;
    settings.quality = 0.5;
    auto input = av::AssetWriterInput::createVideo(settings);
    auto writer = av::AssetWriter::create(movie, av::FileType::QuickTimeMovie);
    if (!writer) {
        std::fprintf(stderr, "make_seeds: Turbo movie: %s\n", writer.error().message.c_str());
        ++s_failures;
        return;
    }
    (*writer)->setMovieFragmentInterval(MediaTime::make(1, 10));
    (*writer)->addInput(input);
    (*writer)->startWriting();
    (*writer)->startSessionAtSourceTime(MediaTime::zero());
    // One buffer is drawn again for each frame; the writer is handed it before the next frame is
    // drawn.
    auto frame = av::PixelBuffer::create(16, 16, av::PixelFormat::BGRA32);
    // Frames at 0, 1/30 and 12/30 of a second: one gap of a single frame's length, then one of
    // eleven.
    for (int64_t at : {0, 1, 12}) {
        av::SceneFrame scene;
        scene.time = double(at) / 30;
        scene.frameNumber = at;
        av::CaptureHardware::current().renderScene(*frame, scene);
        input->appendPixelBuffer(*frame, MediaTime::make(at, 30));
    }
    input->markAsFinished();
    // The finish runs its handler later, so this waits for it, up to the limit given to `wait`,
    // before the status is read.
    dispatch::Semaphore finished;
    (*writer)->finishWriting([&finished] { finished.signal(); });
    if (!finished.wait(60) || (*writer)->status() != av::AssetWriter::Status::Completed) {
        std::fprintf(stderr, "make_seeds: Turbo movie not written\n");
        ++s_failures;
        return;
    }
    // The same movie seeds both movie harnesses.
    for (const char* harness : {"movie_open", "movie_export"})
        save(harness, "turbo.mov", files::readFile(movie, kSeedBytes));
    fs::remove(movie);
}

// Seeds of the stored lists: a Turbo list, tone curves, mail and upload form fields, and old photo
// lists.
static void storedListSeeds()
{
    const fs::path list = s_seeds / "subsessions";
    // Three stretches covering frames 0 to 181 in a row (120, then 60, then 1 frame).
    if (auto written = subsessionlist::write({{1, 0, 0, 120}, {3, 1, 120, 60}, {4, 2, 180, 1}}, list); written) {
        if (auto bytes = files::readFile(list, kSeedBytes)) {
            // A four-byte big-endian frame count of 200 goes before the list, so every stretch
            // ends inside the recording.
            plist::Data seed{0, 0, 0, 200};   // the recording's frame count
            seed.insert(seed.end(), bytes->begin(), bytes->end());
            save("turbo_list", "three-stretches", seed);
        }
    } else {
        std::fprintf(stderr, "make_seeds: turbo list: %s\n", written.error().message.c_str());
        ++s_failures;
    }
    fs::remove(list);

    // Two 16-bit big-endian numbers, 1 and then the curve count 5; each curve follows as its point
    // count and its points, 16 bits apiece.
    plist::Data curves{0, 1, 0, 5};
    const std::vector<std::vector<std::pair<int, int>>> points{{{0, 0}, {140, 120}, {255, 255}},
                                                               {{20, 0}, {255, 240}},
                                                               {{0, 0}, {128, 128}, {255, 255}},
                                                               {{0, 10}, {255, 255}},
                                                               {{0, 0}}};
    for (const auto& curve : points) {
        // The first curve adds 0, 3, then 0, 0, 0, 0 and 0, 140, 0, 120 and 0, 255, 0, 255; each
        // value has a zero high byte, so it must stay within 0..255.
        curves.insert(curves.end(), {0, uint8_t(curve.size())});
        for (auto [output, input] : curve)
            curves.insert(curves.end(), {0, uint8_t(output), 0, uint8_t(input)});
    }
    save("tone_curve", "five-curves", curves);

    // A few bytes that begin and end like a JPEG, not a whole picture: enough for a mail or an
    // upload that carries a photo's type.
    const plist::Data photo{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 0xFF, 0xD9};
    // The numbers go to the back and the texts to the front, so what matters is each list's own
    // order, not how the two interleave.
    save("mail_form", "photo-mail",
         ProviderInput()
             .small(0)
             .text("friend@example.org")
             .small(0)
             .text("Zentrix photo \xE2\x80\x93 caf\xC3\xA9")
             .small(1)
             .text("<b>Shot with Zentrix</b>")
             .small(1)
             .text("image/jpeg")
             .text("IMG_0001.JPG")
             .medium(uint16_t(photo.size()))
             .bytes(photo)
             .made());
    save("mail_form", "support-mail",
         ProviderInput()
             .small(0)
             .text("support@example.com")
             .small(1)
             .text("copy@example.com")
             .text("Zentrix 6.99 Issues")
             .small(0)
             .text("App Version: 6.99\nDevice: phone")
             .small(0)
             .made());
    save("upload_form", "flickr-upload",
         ProviderInput()
             .small(2)
             .text("title")
             .text("Burst 3")
             .text("is_public")
             .text("0")
             .text("photo")
             .text("IMG_0001.JPG")
             .text("image/jpeg")
             .bytes(photo)
             .made());

    // The photo lists of the old versions: timestamps given once as a real and once as a date, and
    // a folder entry without a folder name.
    const plist::Array names{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"};
    const plist::Dict old{
        {keys::imageNamesArray, names},
        {keys::fullImageNamesArray, names},
        {keys::imageTimestampsArray, plist::Dict{{"IMG_1_thumb.jpg", 1000.0}, {"IMG_2_thumb.jpg", plist::Date{2000}}}},
        {keys::foldersArrayNew,
         plist::Array{plist::Dict{{"StartName", "IMG_1.jpg"}, {"EndName", "IMG_2.jpg"}, {"FolderName", "old"}},
                      plist::Dict{{"StartName", "IMG_3.jpg"}, {"EndName", "IMG_3.jpg"}}}}};
    save("legacy_photo_lists", "two-folders", plist::serialize(old, plist::Format::Binary));
    // The older key for folders replaces the newer one, and this variant is written as XML rather
    // than binary.
    plist::Dict oneList = old;
    oneList.erase(keys::foldersArrayNew);
    oneList[keys::foldersArray] = plist::Array{plist::Dict{{"FolderName", "old"}}};
    save("legacy_photo_lists", "one-list", plist::serialize(oneList, plist::Format::Xml));
}

// The harnesses of stored folders and files: each folder as the project's writers leave it, also cut short where a
// start finishes what was cut short, and crafted ones of the entries a person or a damaged disk may leave (links out
// of the home, named pipes, hard links, files beyond any bound).
using fuzzsupport::Entry;
using fuzzsupport::EntryKind;

// Records a folder as `readEntries` input: its files up to 64 KiB each, its folders and its links
// with their targets as they stand.
static void saveTree(const std::string& harness, const std::string& name, const fs::path& folder)
{
    save(harness, name, fuzzsupport::writeEntries(fuzzsupport::entriesOfFolder(folder)));
}

// The text's bytes as a property-list data value.
static plist::Data textBytes(const std::string& text) { return plist::Data(text.begin(), text.end()); }

// A stored file's input (CraftedTree.h) for a link in the file's place to a person's file outside the home.
static plist::Data linkOutOfTheHome()
{
    // The kind byte followed by the target's name; `tree::make` places the link's target under the
    // outside folder.
    plist::Data input{uint8_t(EntryKind::LinkOut)};
    const std::string target = "notes.txt";
    input.insert(input.end(), target.begin(), target.end());
    return input;
}

static void photoStoreSeeds()
{
    // The store's folder starts empty each time, so earlier runs leave no entries in the seed.
    const fs::path root = s_seeds / "photo-store";
    fs::remove_all(root);
    {
        // The block ends the store's life before its folder is read.
        PhotoManager store(root);
        const plist::Dict metadata = capturemetadata::metadata(1'709'644'029.25, location());
        const plist::Data photo = jpeg::encode(Bitmap(8, 6), 0.8).valueOr({});
        // Two runs of two photos each; the first run's photos carry four bytes that begin a
        // little-endian TIFF as a companion, the second's carry none.
        for (int run = 0; run < 2; ++run) {
            store.setAddGroupFlag(true);
            for (int shot = 0; shot < 2; ++shot)
                if (!store.addPhoto(photo, metadata, run == 0 ? plist::Data{'I', 'I', 42, 0} : plist::Data{})) {
                    std::fprintf(stderr, "make_seeds: the photo store did not take a photo\n");
                    ++s_failures;
                }
        }
    }
    saveTree("photo_store_tree", "two-runs", root);
    // What a write cut short leaves: a photo's folder without its photo, a temporary file beside a photo.
    fs::create_directories(root / "0002/0003");
    if (!files::writeAtomically(root / "0002/0003" / photofiles::kMetadata, textBytes("<plist/>"))
        || !files::writeAtomically(root / "0001/0001/.p.im.tmp-a1b2c3", textBytes("half a photo")))
        ++s_failures;
    saveTree("photo_store_tree", "writes-cut-short", root);
    fs::remove_all(root);
    // Each crafted kind in a store's layout: links to the outside folder in a photo's, a run's and
    // a metadata file's place, a hard link, a named pipe, a huge file, a link within the tree, a
    // file where a run folder stands, and a five-digit name.
    save("photo_store_tree", "crafted",
         fuzzsupport::writeEntries({{"0001/0001/p.im", EntryKind::File, "photo"},
                                    {"0001/0001/m.dt", EntryKind::LinkOut, "notes.txt"},
                                    {"0001/0002", EntryKind::LinkOut, "trip/0001/0001"},
                                    {"0002", EntryKind::LinkOut, "trip/0001"},
                                    {"0003/0001/p.im", EntryKind::HardLinkOut, "IMG_0030.JPG"},
                                    {"0003/0002/p.im", EntryKind::Pipe, {}},
                                    {"0003/0003/p.im", EntryKind::Huge, {}},
                                    {"0003/0004/p.im", EntryKind::Link, "0001/0001/p.im"},
                                    {"0004", EntryKind::File, "a file where a run should be"},
                                    {"00005/0001/p.im", EntryKind::File, "a name the store never gives"}}));
}

static void libraryJournalSeeds()
{
    const fs::path folder = s_seeds / "library";
    const fs::path cutShort = s_seeds / "library-cut-short";
    // A prepared asset with an 8 x 6 photo and, when a movie extension is given, a paired movie of
    // a few text bytes.
    auto asset = [](const std::string& extension, std::optional<std::string> movie) {
        photos::PreparedAsset prepared;
        prepared.localIdentifier = photos::libraryindex::newLocalIdentifier();
        prepared.creationDate = 1'709'644'029.25;
        prepared.source = "photo 0001/0001 as unfiltered";
        prepared.files.push_back({photos::ResourceType::Photo, extension, jpeg::encode(Bitmap(8, 6), 0.8).valueOr({})});
        if (movie)
            prepared.files.push_back({photos::ResourceType::PairedVideo, *movie, textBytes("a movie")});
        return prepared;
    };
    // A change killed before each of its files and before its index is written: the folder then, journal and all.
    for (const auto& [name, cutAt] : {std::pair<const char*, int>{"before-its-movie", 2}, {"before-its-index", 3}}) {
        // A plain copy of the binding, because the lambda below captures it and structured
        // bindings cannot be captured before C++20.
        const int step = cutAt;
        fs::remove_all(folder);
        fs::remove_all(cutShort);
        fs::create_directories(folder);
        // A library that already holds one plain photo before the live photo's change begins.
        photos::LibraryFolder library(folder);
        std::vector<photos::PreparedAsset> first;
        first.push_back(asset("JPG", std::nullopt));
        (void)library.add(std::move(first));
        int steps = 0;
        std::vector<photos::PreparedAsset> live;
        live.push_back(asset("JPG", "MOV"));
        (void)library.add(std::move(live), [&](const fs::path&) -> Result<void> {
            if (++steps == step) {
                fs::copy(folder, cutShort, fs::copy_options::recursive);
                fs::remove(cutShort / ".library.lock");
                return makeError("cut short");
            }
            return {};
        });
        // When the callback never reached its step there is no copy, and that is counted as a
        // failure.
        if (fs::exists(cutShort))
            saveTree("library_journal", std::string("cut-short-") + name, cutShort);
        else
            ++s_failures;
    }
    fs::remove_all(folder);
    fs::remove_all(cutShort);
    // A journal naming a photo and its paired movie, with a creation date of 17.
    const std::string journal =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
        "<key>localIdentifier</key><string>D1/L0/001</string><key>mediaType</key><string>image</string>"
        "<key>creationDate</key><real>17</real><key>resources</key><array>"
        "<dict><key>type</key><string>photo</string><key>file</key><string>IMG_0030.JPG</string></dict>"
        "<dict><key>type</key><string>pairedVideo</string><key>file</key><string>IMG_0030.MOV</string></dict>"
        "</array></dict></array></plist>\n";
    // Around the journal: the named photo as another name of a person's file, other names as a
    // link out, a named pipe and a huge file, and a file that belongs to no asset.
    save("library_journal", "crafted",
         fuzzsupport::writeEntries({{".library-change.plist", EntryKind::File, journal},
                                    {"IMG_0030.JPG", EntryKind::HardLinkOut, "IMG_0030.JPG"},
                                    {"IMG_0031.JPG", EntryKind::LinkOut, "IMG_0030.JPG"},
                                    {"IMG_0032.MOV", EntryKind::Pipe, {}},
                                    {"IMG_0033.JPG", EntryKind::Huge, {}},
                                    {"notes.txt", EntryKind::File, "a person's notes"}}));
    // The journal, lock and additions names taken by links out of the folder and a named pipe.
    save("library_journal", "journal-out-of-the-folder",
         fuzzsupport::writeEntries({{".library-change.plist", EntryKind::LinkOut, "notes.txt"},
                                    {".library.lock", EntryKind::LinkOut, "notes.txt"},
                                    {".library-additions", EntryKind::Pipe, {}}}));
}

static void saveRecordSeeds()
{
    // The record is written by `handed` itself, once for each of two variants, each with the
    // source `sourceOf` gives for it.
    const fs::path record = s_seeds / "record.plist";
    fs::remove(record);
    if (!photolibraryrecord::handed(record, photolibraryrecord::kUnfiltered, "A1/L0/001",
                                    photolibraryrecord::sourceOf(record, photolibraryrecord::kUnfiltered))
        || !photolibraryrecord::handed(
            record, photolibraryrecord::stamped(photolibraryrecord::kAsCaptured), "B2/L0/001",
            photolibraryrecord::sourceOf(record, photolibraryrecord::stamped(photolibraryrecord::kAsCaptured))))
        ++s_failures;
    // The seed is the record as a stored file whose first byte says "file".
    if (auto bytes = files::readFile(record, kSeedBytes))
        save("photo_library_record", "two-variants", fuzzsupport::storedFileInput(*bytes));
    // An earlier version's form: the identifier alone.
    save(
        "photo_library_record", "earlier-form",
        fuzzsupport::storedFileInput(*plist::serialize(plist::Dict{{"as captured", "C3/L0/001"}}, plist::Format::Xml)));
    // The record starts afresh for the Turbo frames, so the two seeds do not share entries.
    fs::remove(record);
    if (!photolibraryrecord::handed(record, "frame 12 0123456789abcdef", "D4/L0/001",
                                    photolibraryrecord::sourceOf(record, "frame 12 0123456789abcdef"))
        || !photolibraryrecord::handed(record, "frame 13 fedcba9876543210", "E5/L0/001",
                                       photolibraryrecord::sourceOf(record, "frame 13 fedcba9876543210")))
        ++s_failures;
    if (auto bytes = files::readFile(record, kSeedBytes))
        save("turbo_saved_record", "two-frames", fuzzsupport::storedFileInput(*bytes));
    fs::remove(record);
    // Both record harnesses also get a link out of the home and a named pipe; the pipe's input is
    // the kind byte alone.
    for (const char* harness : {"photo_library_record", "turbo_saved_record"}) {
        save(harness, "link-out", linkOutOfTheHome());
        save(harness, "named-pipe", plist::Data{uint8_t(EntryKind::Pipe)});
    }
}

static void pendingAutoSaveSeeds()
{
    // The log starts empty so that it holds only this run.
    const fs::path log = s_seeds / "PendingAutoSave.log";
    fs::remove(log);
    {
        PendingAutoSave pending(log);
        // A run of three photos: the first handed over and done, the second handed over and not
        // done, the third only queued, as a run cut short leaves it.
        pending.runStarted(3, {{2, 5}});
        for (const char* photo :
             {"Library/photos/0002/0006/p.im", "Library/photos/0004/0001/p.im", "Library/photos/0004/0002/p.im"})
            pending.queued(photo);
        pending.handed("Library/photos/0002/0006/p.im", "A1/L0/001");
        pending.done("Library/photos/0002/0006/p.im");
        pending.handed("Library/photos/0004/0001/p.im", "B2/L0/001");
    }
    if (auto bytes = files::readFile(log, kSeedBytes)) {
        save("pending_auto_save", "a-run-cut-short", fuzzsupport::storedFileInput(*bytes));
        // The process killed in the middle of a line.
        bytes->resize(bytes->size() - 9);
        // The same log without its last nine bytes.
        save("pending_auto_save", "a-line-cut-short", fuzzsupport::storedFileInput(*bytes));
    } else {
        ++s_failures;
    }
    fs::remove(log);
    save("pending_auto_save", "link-out", linkOutOfTheHome());
}

static void lockScreenLedgerSeeds()
{
    const fs::path path = s_seeds / "LockScreenImports.plist";
    fs::remove(path);
    {
        // A session with a group, one shot done and one being added; a failed save is counted.
        LockScreenImportLedger ledger(path);
        LockScreenImportLedger::Session& session = ledger.session("session");
        session.group = 2;
        session.done = {"0003"};
        session.adding = "0001";
        if (!ledger.save())
            ++s_failures;
    }
    if (auto bytes = files::readFile(path, kSeedBytes)) {
        // The first shot cut short after its photo was moved, the others whole.
        plist::Data seed{0b00'00'01};
        // The stored ledger follows a leading byte that the harness reads per shot.
        const plist::Data file = fuzzsupport::storedFileInput(*bytes);
        seed.insert(seed.end(), file.begin(), file.end());
        save("lock_screen_ledger", "adding-the-first-shot", seed);
        // The same ledger with another leading byte; the bits are read as the comment above gives
        // them for the first seed.
        seed[0] = 0b11'10'00;
        save("lock_screen_ledger", "whole-photo-and-empty-shots", seed);
    } else {
        ++s_failures;
    }
    fs::remove(path);
    // A leading 0, then the stored file's input for a link out of the home.
    plist::Data linkOut{0};
    const plist::Data file = linkOutOfTheHome();
    linkOut.insert(linkOut.end(), file.begin(), file.end());
    save("lock_screen_ledger", "link-out", linkOut);
}

// Makes every harness's seeds: first the stored formats, then the pictures, strings and movies,
// then the stored folders and files. Exits 2 on a wrong command line and 1 when any seed was not
// made.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds <seeds folder> <resources folder>\n");
        return 2;
    }
    s_seeds = argv[1];
    fs::path resources = argv[2];

    // Both property-list harnesses get the same values, each in its own format.
    for (auto format : {plist::Format::Binary, plist::Format::Xml}) {
        std::string harness = format == plist::Format::Binary ? "plist_binary" : "plist_xml";
        save(harness, "every-type", plist::serialize(everyType(), format));
        save(harness, "defaults", plist::serialize(plist::Dict{{"PHOTOS_LIMIT", 500}, {"IsGPSOn", true}}, format));
    }
    // The archive also goes to the binary reader as a plain property list.
    save("plist_binary", "archive", KeyedArchiver::archivedData(subSessions()));
    save("keyed_archive", "sub-sessions", KeyedArchiver::archivedData(subSessions()));
    save("keyed_archive", "strings", KeyedArchiver::archivedData(ArchiveValue::Array{"a", "b", ArchiveRange{1, 2}}));

    // Two asset records: a live photo with a location and two resources, and a video with an
    // integer creation date.
    plist::Array records{
        plist::Dict{{"localIdentifier", "A1/L0/001"},
                    {"mediaType", "image"},
                    {"creationDate", 1'709'644'029.25},
                    {"location", plist::Dict{{"latitude", -33.8}, {"longitude", 151.2}, {"altitude", 4.0}}},
                    {"resources",
                     plist::Array{plist::Dict{{"type", "photo"}, {"file", "IMG_0001.JPG"}},
                                  plist::Dict{{"type", "pairedVideo"}, {"file", "IMG_0001.MOV"}}}}},
        plist::Dict{{"localIdentifier", "B2/L0/001"},
                    {"mediaType", "video"},
                    {"creationDate", 17},
                    {"resources", plist::Array{plist::Dict{{"type", "video"}, {"file", "IMG_0002.MOV"}}}}}};
    // The harness's input: the index's length in two bytes, the index, then its additions.
    fs::path library = s_seeds / "library-folder";
    // The harness's input from the folder just written: the index's length in two big-endian
    // bytes, the index, then the additions file when there is one, else nothing more.
    auto libraryInput = [&]() -> Result<plist::Data> {
        auto index = files::readFile(library / photos::libraryindex::kFileName, kSeedBytes);
        if (!index)
            return index.error();
        auto additions = files::readFile(library / photos::libraryindex::kAdditionsFileName, kSeedBytes);
        plist::Data input{uint8_t(index->size() >> 8), uint8_t(index->size())};
        input.insert(input.end(), index->begin(), index->end());
        if (additions)
            input.insert(input.end(), additions->begin(), additions->end());
        return input;
    };
    fs::create_directories(library);
    // A seed is saved only when the index was written.
    if (auto written = photos::libraryindex::write(library, records); written)
        save("library_index", "two-assets", libraryInput());
    plist::Array added{
        plist::Dict{{"localIdentifier", "C3/L0/001"},
                    {"mediaType", "image"},
                    {"creationDate", 1'709'644'090.5},
                    {"source", "photo 0001/0002 as unfiltered"},
                    {"resources", plist::Array{plist::Dict{{"type", "photo"}, {"file", "IMG_0003.JPG"}}}}}};
    // The index written again, then one record appended, so the seed carries additions after the
    // index.
    if (auto written = photos::libraryindex::write(library, records, 2);
        written && photos::libraryindex::append(library, added, 3))
        save("library_index", "two-assets-and-an-addition", libraryInput());
    // The scratch library is removed now that its seeds are read.
    fs::remove_all(library);
    // A file's own record of its asset, a live photo's, as the index's part (the harness reads it for IMG_0001.JPG).
    const plist::Dict ownRecord{{"localIdentifier", "D4/L0/001"},
                                {"mediaType", "image"},
                                {"creationDate", 1'709'644'091.5},
                                {"source", "photo 0001/0003 taken 1709644091.5 as as captured"},
                                {"resources",
                                 plist::Array{plist::Dict{{"type", "photo"}, {"file", "IMG_0001.JPG"}},
                                              plist::Dict{{"type", "pairedVideo"}, {"file", "IMG_0001.MOV"}}}}};
    // The record in binary with the same two-byte length before it, and no additions after.
    if (auto tag = plist::serialize(ownRecord, plist::Format::Binary)) {
        plist::Data input{uint8_t(tag->size() >> 8), uint8_t(tag->size())};
        input.insert(input.end(), tag->begin(), tag->end());
        save("library_index", "a-files-own-record", input);
    }

    // Metadata with a location and without one, both from the same time.
    for (auto [name, metadata] : std::initializer_list<std::pair<const char*, plist::Dict>>{
             {"tagged", capturemetadata::metadata(1'709'644'029.25, location())},
             {"untagged", capturemetadata::metadata(1'709'644'029.25, std::nullopt)}}) {
        auto bytes = plist::serialize(metadata, plist::Format::Xml);
        if (bytes) {
            bytes->insert(bytes->begin(), 6);   // the harness's first byte picks the orientation
            save("photo_metadata", name, bytes);
        }
    }

    // The Exif block is built once and used again for the JPEG and HEIF seeds below.
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    exifproperties::write(capturedProperties(), exif, xmp);
    save("exif", "captured", exiv2support::encodeExifBlock(exif));

    // LibRaw develops no photo under 22 pixels a side.
    for (const int orientation : {1, 6}) {
        // 32 x 24, over LibRaw's 22-pixel floor, and given in both orientations.
        av::dng::RawPicture raw;
        raw.width = 32;
        raw.height = 24;
        raw.exifOrientation = orientation;
        raw.make = "Apple";
        raw.model = "iPhone 15 Pro";
        // A mosaic rising along each row and down the rows; the largest value, at x = 31 and y =
        // 23, is 400 + 3007 + 4853 = 8260, well within 16 bits.
        raw.mosaicRow = [](int y, std::span<uint16_t> row) {
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = uint16_t(400 + x * 97 + size_t(y) * 211);
        };
        // Only the rotated photo carries a preview.
        if (orientation == 6)
            raw.preview = picture(12, 8, false);
        const Result<plist::Data> dng = av::dng::write(raw);
        save("camera_raw", "photo-" + std::to_string(orientation) + ".dng", dng);
        save("photo_read", "photo-" + std::to_string(orientation) + ".dng", dng);
        // The rotated DNG, cut to test a strip that runs past the end.
        if (orientation == 6 && dng) {
            // Its directories whole and its mosaic's one strip half past the end: read now, developed in vain later.
            plist::Data cut = *dng;
            av::dng::TiffNumbers numbers{cut};
            // The TIFF header's four bytes at offset 4 give the first directory's offset.
            const size_t directory = numbers.read(4, 4);
            size_t offsets = 0, counts = 0;
            // The directory's two-byte entry count, then 12-byte entries whose first two bytes are
            // the tag.
            for (size_t i = 0, entries = numbers.read(directory, 2); i < entries; ++i) {
                const size_t entry = directory + 2 + i * 12;
                offsets = numbers.read(entry, 2) == 273 ? entry : offsets;   // StripOffsets
                counts = numbers.read(entry, 2) == 279 ? entry : counts;     // StripByteCounts
            }
            // Moves the strip so that it starts half its length before the file's end: a 4000-byte
            // file with a 1536-byte strip gets an offset of 3232, and the strip would end at 4768.
            numbers.write(offsets + 8, uint32_t(cut.size() - numbers.read(counts + 8, 4) / 2), 4);
            save("photo_read", "strip-cut-short.dng", cut);
        }
    }
    // The same pictures in every format go to the decoder and to the photo reader.
    for (const std::string harness : {"image_decode", "photo_read"}) {
        save(harness, "photo.jpg", jpeg::encode(picture(24, 16, false), 0.8));
        save(harness, "with-exif.jpg", jpeg::encode(picture(8, 8, false), 0.5, exiv2support::encodeExifBlock(exif)));
        save(harness, "translucent.png", png::encode(picture(12, 10, true)));
        // HEIF at low quality, with a rotated orientation and no metadata.
        save(harness, "photo.heic", heif::encode(picture(16, 16, false), ImageOrientation::Right, 0.3, {}));
    }
    // The translucent picture with Exif and XMP, mirrored, for the box editor.
    if (auto heic = heif::encode(picture(16, 16, true), ImageOrientation::LeftMirrored, 0.3,
                                 {exiv2support::encodeExifBlock(exif), "<x:xmpmeta/>"})) {
        heic->insert(heic->begin(), 3);   // the harness's first byte picks the orientation
        save("heif_box_edit", "photo-with-metadata.heic", heic);
    }

    // Each `.strings` file under the resources becomes a seed named by its folder and its own
    // name, so files of one name in different folders do not collide.
    for (const auto& entry : fs::recursive_directory_iterator(resources)) {
        if (entry.path().extension() == ".strings")
            save("strings", entry.path().parent_path().filename().string() + "-" + entry.path().filename().string(),
                 files::readFile(entry.path(), kSeedBytes));
    }

    // A scratch movie, removed once its seeds are saved.
    fs::path movie = s_seeds / "live.mov";
    fs::remove(movie);
    av::LivePhotoMovie live;
    live.path = movie;
    live.width = 32;
    live.height = 24;
    // Frames run from `-halfLength`: with 0.1 s at 10 a second, frame 0 is drawn at -0.1 s as
    // number -1, and frame 1 at 0 s as number 0.
    live.drawFrame = [&live](av::PixelBuffer& picture, int index) {
        av::SceneFrame frame;
        frame.time = -live.halfLength + double(index) / live.framesPerSecond;
        frame.frameNumber = -int64_t(live.halfLength * live.framesPerSecond) + index;
        av::CaptureHardware::current().renderScene(picture, frame);
    };
    // Two frames: a seed as small as a movie of its kind gets, so that the harnesses try thousands a second.
    live.halfLength = 0.1;
    live.framesPerSecond = 10;
    live.contentIdentifier = "seed";
    // A failed movie is reported and counted; the remaining seeds are still made.
    auto written = av::writeLivePhotoMovie(live);
    if (written) {
        for (const char* harness : {"movie_open", "movie_export", "live_movie_check"})
            save(harness, "live.mov", files::readFile(movie, kSeedBytes));
        fs::remove(movie);
    } else {
        std::fprintf(stderr, "make_seeds: movie: %s\n", written.error().message.c_str());
        ++s_failures;
    }
    // The rest of the seeds, each group reporting and counting its own failures.
    turboMovieSeed();
    lockScreenSeeds();
    linkSeeds();
    storedListSeeds();
    photoStoreSeeds();
    libraryJournalSeeds();
    saveRecordSeeds();
    pendingAutoSaveSeeds();
    lockScreenLedgerSeeds();
    // 0 only when every seed was written.
    return s_failures == 0 ? 0 : 1;
}
