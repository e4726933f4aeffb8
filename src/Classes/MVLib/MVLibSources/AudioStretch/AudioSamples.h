#pragma once

// Sample helpers of the audio time stretcher. Floats carry 16-bit samples on their own scale (no scaling to ±1).

// Stores buf[index] as a float in value and returns 1; an index at or past count stores 0, logs "e r <index>"
// and returns -1.
int getfloat(const short* buf, int count, int index, float* value);

// Stores value at buf[index], truncated toward zero and held within the 16-bit range; an index at or past count
// stores nothing and logs "e w <index> <sample>".
void putfloat(short* buf, int count, int index, const float* value);

// The 16-bit sample of a float: truncated toward zero, held within -32768 … 32767 (NaN gives 0).
inline short sampleFromFloat(float value)
{
    // Saturate rather than wrap: a wrapped peak would flip sign into a full-scale click.
    float v = value >= 32767.0f ? 32767.0f : value;
    v = v > -32768.0f ? v : (v == v ? -32768.0f : 0.0f);
    return short(int(v));
}

// Whole buffers the same way, without index checks.
void floatsFromSamples(const short* samples, long count, float* values);
void samplesFromFloats(const float* values, long count, short* samples);

// Copies count / 2 sample pairs of src into left (even positions) and right (odd positions).
void stereo_split(const float* src, float* left, float* right, long count);

// Writes frames pairs into dst, left then right.
void stereo_interl(const float* left, const float* right, float* dst, long frames);
