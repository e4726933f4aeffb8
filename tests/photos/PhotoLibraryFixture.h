#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/PlistValue.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PreparedAsset.h"
#include "tests/support/TempHome.h"

// A fresh home whose photo library is an empty folder in it, authorised, with no injected faults.
class PhotoLibraryFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    static photos::PhotoLibrary& library() { return photos::PhotoLibrary::sharedPhotoLibrary(); }
    static std::filesystem::path folder();
    // The names in the library's folder, sorted; hidden ones (index, lock, temporaries) only when asked.
    static std::vector<std::string> fileNames(bool hiddenToo = false);
    static plist::Data contentsOf(const std::filesystem::path& file);
    static void writeFile(const std::filesystem::path& file, const plist::Data& bytes);
    // Saves a photo with the given data in a change of its own.
    static Result<void> savePhoto(const plist::Data& photo);
    // Another process makes the change and is killed as it is about to record it in the index (after `lastly`), its
    // files and its journal in place; true when it got that far.
    static bool killedBeforeItsRecord(std::vector<photos::PreparedAsset> change,
                                      const std::function<void()>& lastly = {});
};
