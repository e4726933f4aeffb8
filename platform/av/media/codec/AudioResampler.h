#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/samplefmt.h>
}

struct SwrContext;

namespace av {

// Converts audio between sample formats, rates and channel counts (FFmpeg's resampler), keeping what it has
// not yet delivered until more input or the end comes.
class AudioResampler {
public:
    struct Format {
        AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
        int sampleRate = 0;
        int channels = 0;
        bool operator==(const Format&) const = default;
    };

    static Result<std::unique_ptr<AudioResampler>> create(Format input, Format output);
    ~AudioResampler();

    const Format& input() const { return m_input; }
    const Format& output() const { return m_output; }
    // Most frames the next convert of `inputFrames` can give.
    int outputCapacity(int inputFrames) const;
    // Converts `inputFrames` frames (nullptr input flushes) into `output`, at most `capacity` frames; returns the
    // frames written, or a negative FFmpeg error.
    int convert(const uint8_t* const* input, int inputFrames, uint8_t* const* output, int capacity);

private:
    AudioResampler(Format input, Format output, SwrContext* context);
    Format m_input;
    Format m_output;
    SwrContext* m_context;
};

}
