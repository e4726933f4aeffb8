#pragma once
#include <optional>
#include <string>
#include <vector>

// A 16-bit PCM WAV file held in memory: interleaved samples, channel count and rate.
struct WavFile {
    std::vector<short> samples;
    int channels = 0;
    int rate = 0;

    static std::optional<WavFile> read(const std::string& path);
    bool write(const std::string& path) const;
};
