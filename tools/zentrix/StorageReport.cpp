#include "tools/zentrix/StorageReport.h"

#include "platform/foundation/Paths.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

std::string storageReport()
{
    PhotoManager& store = PhotoManager::instance();
    std::string report =
        "photo store: " + store.photosPath().string() + " (" + std::to_string(store.allPhotos().size()) + " photos)\n";
    // Each run's group with the numbers of its photos, so a photo filed into the wrong run shows.
    for (const auto& group : store.groups()) {
        report += "  group " + photofiles::folderName(group->iden()) + ":";
        for (const auto& photo : group->subItems())
            report += " " + std::to_string(photo->iden());
        report += "\n";
    }
    return report + "photo library: " + paths::photoLibrary().string() + " ("
        + std::to_string(photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size()) + " photos)\n";
}
