// The photo lists of very old versions, as they stand in the user defaults (the input is that property list):
// the migration moves only files of the Library folder into the photo store, each at most once, leaves every
// other file where it is, and clears the lists exactly when nothing is kept for a later run.
#include "FuzzSupport.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/LargestPhoto.h"
#include "src/Classes/AppDelegate/LegacyPhotoMigration.h"
#include "src/Classes/Keys.h"

#include <set>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto stored = plist::parse({data, size});
    if (!stored || !stored->isDict())
        return 0;
    const fs::path root = fuzzsupport::scratchFolder() / "legacy";
    fs::remove_all(root);
    const fs::path library = root / "Library", outside = root / "outside";
    fs::create_directories(library / "Preferences");
    fs::create_directories(outside);
    FUZZ_CHECK(files::writeAtomicallyUnflushed(outside / "private.jpg", plist::Data{'o'}), "no outside file");
    FUZZ_CHECK(files::writeAtomicallyUnflushed(library / "Preferences" / "kept", plist::Data{'k'}), "no kept file");

    // Every name of the lists that can be a file of the Library folder is one, holding its own name.
    std::set<std::string> made;
    for (const plist::Value& name : (*stored)[keys::fullImageNamesArray].arrayPtr()
             ? *(*stored)[keys::fullImageNamesArray].arrayPtr()
             : plist::Array{}) {
        const std::string* text = name.stringPtr();
        if (!text || text->empty() || text->size() > 64
            || text->find_first_of(std::string("/\0", 2)) != std::string::npos || *text == "." || *text == ".."
            || *text == "Preferences" || *text == "photos")
            continue;
        if (files::writeAtomicallyUnflushed(library / *text, plist::Data(text->begin(), text->end())))
            made.insert(*text);
    }

    UserDefaults defaults(root / "defaults.plist");
    for (const auto& [key, value] : *stored->dictPtr())
        defaults.setObject(value, key);
    PhotoManager store(library / "photos");
    const legacy::MigrationOutcome outcome = legacy::updateDB(defaults, store, library);

    FUZZ_CHECK(fs::exists(outside / "private.jpg") && fs::exists(library / "Preferences" / "kept"),
               "a file that is no legacy photo was moved");
    const auto photos = store.allPhotos();
    FUZZ_CHECK(int(photos.size()) == outcome.moved, "the store does not hold the photos moved");
    std::set<std::string> moved;
    for (const auto& photo : photos) {
        auto bytes = files::readFile(photo->photoFullPath(), largestPhotoBytes);
        FUZZ_CHECK(bytes, "a moved photo cannot be read");
        const std::string name(bytes->begin(), bytes->end());
        FUZZ_CHECK(made.count(name) && moved.insert(name).second, "a photo was moved that is not one of the list's");
        FUZZ_CHECK(!fs::exists(library / name), "a moved photo is still in the Library folder");
    }
    const bool listsGone = !defaults.hasKey(keys::imageNamesArray) && !defaults.hasKey(keys::fullImageNamesArray);
    FUZZ_CHECK(!outcome.hadLegacyData || listsGone == (outcome.kept == 0),
               "the lists are cleared while photos are kept");
    return 0;
}
