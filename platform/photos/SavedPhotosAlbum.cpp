/*
 * Saves an image through the shared library's change block, then relays the outcome and the image
 * to the completion on the main queue.
 */
#include "platform/photos/SavedPhotosAlbum.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/PhotoLibrary.h"

namespace photos {

void imageWriteToSavedPhotosAlbum(const Image& image, std::function<void(const Image&, Result<void>)> completion)
{
    PhotoLibrary::sharedPhotoLibrary().performChanges(
        [image] { AssetChangeRequest::creationRequestForAssetFromImage(image); },
        [image, completion = std::move(completion)](Result<void> result) {
            dispatch::mainQueue().async([image, completion, result] {
                // An empty completion is allowed: the save still happens, and nothing is called.
                if (completion)
                    completion(image, result);
            });
        });
}

}
