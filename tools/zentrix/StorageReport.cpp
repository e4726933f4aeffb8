#include "tools/zentrix/StorageReport.h"

#include "platform/foundation/Paths.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

std::string storageReport()
{
    PhotoManager& store = PhotoManager::instance();
    return "photo store: " + store.photosPath().string() + " (" + std::to_string(store.allPhotos().size()) +
           " photos)\nphoto library: " + paths::photoLibrary().string() + " (" +
           std::to_string(photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size()) + " photos)\n";
}
