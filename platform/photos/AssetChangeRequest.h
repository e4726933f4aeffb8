#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/PlistValue.h"
#include "platform/graphics/Image.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ResourceType.h"

namespace photos {

// Names, inside a change block, the asset a request will create.
struct ObjectPlaceholder {
    std::string localIdentifier;
};

// A request, made inside a PhotoLibrary change block, to create one asset. It is carried out when the block
// returns, together with every other request of the block: all are written or none.
class AssetChangeRequest {
public:
    // One resource of the asset to be: bytes, a file to copy, or an image to encode.
    struct Resource {
        ResourceType type = ResourceType::Photo;
        std::variant<plist::Data, std::filesystem::path, Image> source;
    };

    // An asset whose photo is the image, encoded as JPEG with its orientation recorded.
    static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromImage(const Image& image);

    virtual ~AssetChangeRequest() = default;

    // Unset, the photo's own EXIF date and GPS fix are taken, else the time of the change and no place.
    std::optional<double> creationDate() const { return m_creationDate; }
    void setCreationDate(std::optional<double> secondsSince1970) { m_creationDate = secondsSince1970; }
    const std::optional<Location>& location() const { return m_location; }
    void setLocation(std::optional<Location> location) { m_location = std::move(location); }
    // What the application makes the asset from, kept with it (Asset::source).
    const std::string& source() const { return m_source; }
    void setSource(std::string source) { m_source = std::move(source); }

    ObjectPlaceholder placeholderForCreatedAsset() const { return {m_localIdentifier}; }
    const std::vector<Resource>& resources() const { return m_resources; }

protected:
    AssetChangeRequest();
    // Adds the request to the change block running on this thread; outside one it is a programming error.
    static void enlist(std::shared_ptr<AssetChangeRequest> request);

    std::vector<Resource> m_resources;

private:
    std::string m_localIdentifier;
    std::optional<double> m_creationDate;
    std::optional<Location> m_location;
    std::string m_source;
};

}
