/*
 * Creates an enlisted request with no resources; both addResourceWithType overloads only append,
 * so resources keep the order in which they were added.
 */
#include "platform/photos/AssetCreationRequest.h"

namespace photos {

std::shared_ptr<AssetCreationRequest> AssetCreationRequest::creationRequestForAsset()
{
    std::shared_ptr<AssetCreationRequest> request(new AssetCreationRequest);
    enlist(request);
    return request;
}

void AssetCreationRequest::addResourceWithType(ResourceType type, plist::Data data)
{
    m_resources.push_back({type, std::move(data)});
}

void AssetCreationRequest::addResourceWithType(ResourceType type, std::filesystem::path fileURL)
{
    m_resources.push_back({type, std::move(fileURL)});
}

}
