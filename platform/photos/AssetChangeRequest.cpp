/*
 * Builds requests to create assets and enlists each into the calling thread's current
 * ChangeTransaction, which then shares ownership of it with the caller.
 */
#include "platform/photos/AssetChangeRequest.h"

#include "platform/foundation/Log.h"
#include "platform/photos/ChangeTransaction.h"
#include "platform/photos/LibraryIndex.h"

namespace photos {

AssetChangeRequest::AssetChangeRequest() : m_localIdentifier(libraryindex::newLocalIdentifier()) {}

void AssetChangeRequest::enlist(std::shared_ptr<AssetChangeRequest> request)
{
    ChangeTransaction* transaction = ChangeTransaction::current();
    ZASSERT(transaction, "Asset requests are made inside a photo library change block");
    // With no current transaction the request is still returned to the caller but is recorded
    // nowhere.
    if (transaction)
        transaction->add(std::move(request));
}

std::shared_ptr<AssetChangeRequest> AssetChangeRequest::creationRequestForAssetFromImage(const Image& image)
{
    std::shared_ptr<AssetChangeRequest> request(new AssetChangeRequest);
    request->m_resources.push_back({ResourceType::Photo, image});
    enlist(request);
    return request;
}

}
