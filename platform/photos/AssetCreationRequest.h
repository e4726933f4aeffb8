#pragma once
#include <filesystem>
#include <memory>

#include "platform/foundation/PlistValue.h"
#include "platform/photos/AssetChangeRequest.h"

namespace photos {

// A request to create an asset from resources: a photo (with, for a live photo, its paired video) or a video.
// The resources are checked when the change block is carried out; an asset that is not one of those shapes,
// or whose data is not a picture or movie the library takes, fails the whole change.
class AssetCreationRequest : public AssetChangeRequest {
public:
    static std::shared_ptr<AssetCreationRequest> creationRequestForAsset();

    void addResourceWithType(ResourceType type, plist::Data data);
    // The file is copied (read when the change is carried out); it stays where it is.
    void addResourceWithType(ResourceType type, std::filesystem::path fileURL);

private:
    AssetCreationRequest() = default;
};

}
