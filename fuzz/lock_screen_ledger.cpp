// The lock-screen import's record of its progress ("LockScreenImports.plist" in Library: each session's group, the
// shots done and the shot being added) as the next import reads it, over a photo store holding earlier runs and a
// session folder whose shots are whole, cut short after their photo was moved into the store (companions alone),
// photos alone or empty. The input's first byte gives the three shots' shapes (two bits each), the rest is the record
// as a stored file (CraftedTree.h: its first byte picks a file, a folder, a link or a named pipe). Nothing outside the
// home is opened or changed and no named pipe holds it; no file the store held before is changed, replaced or
// removed; each shot's photo is, after the import, exactly once in the store or in its shot folder, never lost nor
// stored twice.
#include "ApplicationFolders.h"
#include "CraftedTree.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/LargestPhoto.h"
#include "src/Classes/LockScreen/LockScreenImport.h"
#include "src/Classes/LockScreen/LockScreenImportLedger.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

namespace fs = std::filesystem;
using fuzzsupport::Entry;
using fuzzsupport::EntryKind;

namespace {

constexpr int kShots = 3;
enum class Shape { Whole, CompanionsAlone, PhotoAlone, Empty };

// A picture of each number, different from every other.
const std::string& picture(int number)
{
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> made;
        for (int n = 0; n < 8; ++n) {
            Bitmap bitmap(8, 6);
            for (size_t i = 0; i < bitmap.pixels.size(); ++i)
                bitmap.pixels[i] = i % 4 == 3 ? 255 : uint8_t(n * 31 + i);
            const auto jpeg = jpeg::encode(bitmap, 0.9);
            made.emplace_back(jpeg->begin(), jpeg->end());
        }
        return made;
    }();
    return pictures[size_t(number)];
}

std::string metadata()
{
    static const std::string xml = [] {
        auto bytes =
            plist::serialize(plist::Dict{{photofiles::kMetadataTimeKey, 1'709'644'029.25}}, plist::Format::Xml);
        return std::string(bytes->begin(), bytes->end());
    }();
    return xml;
}

// Earlier runs: group 1 with a live RAW photo, group 2 with a plain photo and a live one.
std::vector<Entry> store(const fs::path& photos)
{
    std::vector<Entry> entries;
    auto photo = [&](const char* folder, int number, std::vector<const char*> companions) {
        entries.push_back({photos / folder / photofiles::kPhoto, EntryKind::File, picture(number)});
        entries.push_back({photos / folder / photofiles::kMetadata, EntryKind::File, metadata()});
        for (const char* companion : companions)
            entries.push_back({photos / folder / companion, EntryKind::File, std::string(companion) + " of " + folder});
    };
    photo("0001/0001", 0, {photofiles::kLive, photofiles::kRaw});
    photo("0002/0001", 1, {});
    photo("0002/0002", 2, {photofiles::kLive});
    return entries;
}

std::vector<Entry> session(const fs::path& folder, uint8_t shapes)
{
    std::vector<Entry> entries;
    for (int shot = 0; shot < kShots; ++shot) {
        const fs::path path = folder / photofiles::folderName(shot + 1);
        const auto shape = Shape((shapes >> (2 * shot)) & 3);
        entries.push_back({path, EntryKind::Folder, {}});
        if (shape == Shape::Whole || shape == Shape::PhotoAlone) {
            entries.push_back({path / photofiles::kPhoto, EntryKind::File, picture(4 + shot)});
            entries.push_back({path / photofiles::kMetadata, EntryKind::File, metadata()});
        }
        if (shape == Shape::Whole || shape == Shape::CompanionsAlone)
            for (const char* companion : {photofiles::kLive, photofiles::kRaw})
                entries.push_back({path / companion, EntryKind::File,
                                   std::string(companion) + " of shot " + path.filename().string()});
    }
    return entries;
}

// How many times the bytes stand as a photo ("p.im") in the folder's tree, links not followed.
int timesStored(const fs::path& folder, const std::string& bytes)
{
    int times = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != photofiles::kPhoto || !it->is_regular_file(error) || it->is_symlink(error))
            continue;
        const auto stored = files::readFile(it->path(), largestPhotoBytes);
        times += stored && std::string(stored->begin(), stored->end()) == bytes;
    }
    return times;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzzsupport::OutsideFolder& outside = fuzzsupport::OutsideFolder::shared();
    const fs::path home = fuzzsupport::applicationHome();
    const fs::path photos = fs::path("Library") / photofiles::kPhotosFolder;
    const fs::path sessionFolder = "Library/SystemServices/LockedCameraCapture/session";
    std::vector<Entry> entries = store(photos);
    for (Entry& entry : session(sessionFolder, data[0]))
        entries.push_back(std::move(entry));
    entries.push_back(fuzzsupport::storedFile("Library/LockScreenImports.plist", {data + 1, size - 1}));
    const std::vector<Entry> made = fuzzsupport::buildTree(home, entries);
    outside.forget();

    PhotoManager photoStore(home / photos);
    photoStore.reloadData();
    LockScreenImportLedger ledger(home / "Library/LockScreenImports.plist");
    LockScreenImport::Hooks hooks;
    hooks.invalidate = [](const fs::path&) { return Result<void>(); };
    LockScreenImport(photoStore, ledger, hooks).importFolder(home / sessionFolder);

    const std::string touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "the import: " + touched);
    for (const Entry& entry : made)
        if (entry.path.string().starts_with(photos.string())) {
            const std::string what = fuzzsupport::changed(home, entry);
            FUZZ_CHECK(what.empty(), "the import: a file the store held before: " + what);
        }
    for (int shot = 0; shot < kShots; ++shot) {
        const auto shape = Shape((data[0] >> (2 * shot)) & 3);
        if (shape != Shape::Whole && shape != Shape::PhotoAlone)
            continue;
        const int times =
            timesStored(home / photos, picture(4 + shot)) + timesStored(home / sessionFolder, picture(4 + shot));
        FUZZ_CHECK(times == 1,
                   "shot " + std::to_string(shot + 1) + "'s photo is there " + std::to_string(times)
                       + " times after the import");
    }
    return 0;
}
