/*
 * Converts between 16-bit samples and floats, one at a time with index checks or over whole
 * buffers, and splits or interleaves stereo floats; every float-to-sample path goes through
 * sampleFromFloat, so all of them saturate alike.
 */
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioSamples.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/SimdLanes.h"

int getfloat(const short* buf, int count, int index, float* value)
{
    // Negative indexes are refused too; value is still set, so a caller that ignores the -1 reads
    // silence.
    if (index < 0 || index >= count) {
        *value = 0.0f;
        zlog::warning("e r ", index);
        return -1;
    }
    *value = float(buf[index]);
    return 1;
}

AUDIO_SIMD_CLONES void floatsFromSamples(const short* samples, long count, float* values)
{
    for (long i = 0; i < count; ++i)
        values[i] = float(samples[i]);
}

AUDIO_SIMD_CLONES void samplesFromFloats(const float* values, long count, short* samples)
{
    for (long i = 0; i < count; ++i)
        samples[i] = sampleFromFloat(values[i]);
}

void putfloat(short* buf, int count, int index, const float* value)
{
    const short sample = sampleFromFloat(*value);
    if (index < 0 || index >= count) {
        zlog::warning("e w ", index, " ", sample);
        return;
    }
    buf[index] = sample;
}

void stereo_split(const float* src, float* left, float* right, long count)
{
    // An odd count leaves its last sample uncopied: count 5 gives two values to each side.
    for (long i = 0; i < count / 2; ++i) {
        left[i] = src[2 * i];
        right[i] = src[2 * i + 1];
    }
}

void stereo_interl(const float* left, const float* right, float* dst, long frames)
{
    for (long i = 0; i < frames; ++i) {
        dst[2 * i] = left[i];
        dst[2 * i + 1] = right[i];
    }
}
