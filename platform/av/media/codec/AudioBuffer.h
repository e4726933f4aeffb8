#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace av {

// Audio as 16-bit signed linear PCM, channels interleaved (L R L R ... for stereo), at one sample rate.
struct AudioBuffer {
    double sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;   // frameCount() × channels values

    size_t frameCount() const { return channels > 0 ? samples.size() / channels : 0; }
    size_t byteCount() const { return samples.size() * sizeof(int16_t); }
};

}
