#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "FuzzSupport.h"
#include "platform/av/media/asset/Asset.h"
#include "platform/foundation/FileUtil.h"

// What the movie harnesses share: the input stored as a movie file and opened as the application opens one.
namespace fuzzsupport {

// The movie with its tracks, duration and metadata read; null when it has no track.
inline std::shared_ptr<av::Asset> openMovie(std::span<const uint8_t> bytes, const std::filesystem::path& path)
{
    FUZZ_CHECK(files::writeAtomicallyUnflushed(path, bytes), "the input cannot be stored");
    auto asset = av::Asset::create(path);
    if (asset->tracks().empty())
        return nullptr;
    (void)asset->duration();
    (void)asset->metadata();
    return asset;
}

}
