#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace av {

// One sound file (RIFF WAVE, 8- to 32-bit PCM) made ready for playing: the file is checked when the player is
// made, its samples read into memory by prepareToPlay (so that a sound played later starts at once) and let go
// by stop. No sound is made here. Used on one thread.
class AudioPlayer {
public:
    // An error when the file is missing or is not a PCM WAVE file.
    static Result<std::shared_ptr<AudioPlayer>> createWithContentsOfFile(const std::filesystem::path& path);

    double duration() const;
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }
    // False when the samples can no longer be read (the file went or shrank).
    bool prepareToPlay();
    bool isPrepared() const { return !m_samples.empty(); }
    // Stops and gives back what prepareToPlay took.
    void stop();

private:
    AudioPlayer() = default;

    std::filesystem::path m_path;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_bitsPerSample = 0;
    uint64_t m_dataOffset = 0;
    uint64_t m_dataSize = 0;
    std::vector<uint8_t> m_samples;
};

}
