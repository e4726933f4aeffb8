#pragma once
#include <atomic>
#include <filesystem>

// Where a photo store keeps its folder tree and how large its screen and thumbnail copies may be. The store
// and every record it made share it, so a record that outlives the store still names its files.
struct PhotoStoreSettings {
    explicit PhotoStoreSettings(std::filesystem::path path) : photosPath(std::move(path)) {}

    const std::filesystem::path photosPath;
    std::atomic<float> screenDim = 0;   // pixels; set at start-up, read by copy makers on any thread
    std::atomic<float> thumbDim = 0;
};
