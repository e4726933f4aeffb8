#pragma once
#include "platform/dispatch/Dispatch.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

// Makes a Turbo recording's eight thumbnails ("/%d.jpg" in the thumbnails folder) on the background queue, one
// job writing the folder at a time. Jobs are asked for from any queue.
class TurboThumbnailMaker : public std::enable_shared_from_this<TurboThumbnailMaker> {
public:
    // Makes the folder when it is missing.
    static std::shared_ptr<TurboThumbnailMaker> create(std::filesystem::path folder);

    // Replaces the folder's thumbnails with those of `movie`, turned upright for the interface orientation
    // its frames were recorded in, then runs `completion` on the background queue.
    void generate(std::filesystem::path movie, int64_t orientation, std::function<void()> completion);
    // A job is queued or runs.
    bool isGenerating() const { return !m_jobs.wait(0); }
    // Returns once no job is queued or runs.
    void waitUntilDone() const { m_jobs.wait(); }
    // The folder holds a file for every thumbnail.
    bool isComplete() const;
    // Empties the folder.
    void removeAll() const;

private:
    explicit TurboThumbnailMaker(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    void make(const std::filesystem::path& movie, int64_t orientation);

    const std::filesystem::path m_folder;
    mutable dispatch::Group m_jobs;   // entered while a job is queued or runs
    std::mutex m_folderMutex;         // one job writes the folder at a time
};
