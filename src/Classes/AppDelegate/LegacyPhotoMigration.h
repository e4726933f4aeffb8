#pragma once
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <filesystem>
#include <functional>

class UserDefaults;

// The one-time move of the photos of very old versions, which kept them as loose files in the Library folder
// named by lists in the user defaults, into the photo store: each folder of the old lists becomes a new group, and
// the photos the lists name that no folder places (outside every folder's range, or in the range of a folder that
// ends before it starts or names a photo the list lacks) come in as one group of their own after them, so that no
// photo named is left behind.
//
// The lists are removed once every photo that is there has moved. A photo whose move fails stays where it
// is and keeps its name (and its folder entry) in the lists, so the next run moves it; a name that would reach
// outside the Library folder is never moved, nor a file that is not a picture (the application keeps its own files
// there), and a file that is gone is skipped. Each kind of name passed over is
// told in one line with its count, however many there are.
namespace legacy {

struct MigrationOutcome {
    bool hadLegacyData = false;
    int moved = 0;
    int kept = 0;   // failed moves, left for the next run
};

// How one photo file moves into a group of the store: the store's own move unless a test stands in for it.
using PhotoMove = std::function<Result<PhotoManager::ItemPtr>(
    const std::filesystem::path& source, const plist::Dict& metadata, const PhotoManager::GroupPtr& group)>;

// Reloads the photo store in every case.
MigrationOutcome updateDB(UserDefaults& defaults, PhotoManager& store, const std::filesystem::path& libraryFolder,
                          const PhotoMove& move = {});

}
