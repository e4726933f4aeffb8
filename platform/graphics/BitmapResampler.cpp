/*
 * Resizes premultiplied RGBA bitmaps with a separable Lanczos filter run as two one-dimensional
 * passes. AxisWeights works out, for each output row or column, a run of source indexes and
 * fixed-point weights that add up to exactly kWeightOne. resampleRows applies them along each row
 * and resampleColumns down whole rows at once, and both round and clamp each pixel through
 * storePixel. resampleBitmap picks the order of the passes.
 */
#include "platform/graphics/BitmapResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr int kWeightBits = 14;
// Weights are 14-bit fixed point: 16384 stands for one, which still fits int16_t.
constexpr int kWeightOne = 1 << kWeightBits;
constexpr double kLobes = 3;

double lanczos(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1;
    if (x >= kLobes)
        return 0;
    double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For each output index: the first source index and the fixed-point weights of the source run it reads.
struct AxisWeights {
    std::vector<int> first;
    std::vector<int> count;
    int maxTaps = 0;
    std::vector<int16_t> weights;   // maxTaps per output index

    AxisWeights(int inSize, int outSize) : first(size_t(outSize)), count(size_t(outSize))
    {
        double ratio = double(inSize) / outSize;
        double stretch = std::max(ratio, 1.0);
        // Shrinking widens the kernel by the reduction factor. Example: 300 to 100 gives ratio 3,
        // support 9 and 19 taps at most; 100 to 200 keeps support 3 and 7 taps.
        double support = kLobes * stretch;
        maxTaps = int(std::ceil(support)) * 2 + 1;
        weights.assign(size_t(outSize) * size_t(maxTaps), 0);
        std::vector<double> w(static_cast<size_t>(maxTaps));
        for (int o = 0; o < outSize; ++o) {
            // Maps the output pixel's centre into source coordinates: for 300 to 100, output 0 is
            // centred on source 1.
            double centre = (o + 0.5) * ratio - 0.5;
            int lo = std::max(0, int(std::floor(centre - support)) + 1);
            int hi = std::min(inSize - 1, int(std::ceil(centre + support)) - 1);
            // The run covers source indexes strictly inside the support, cut to the image; at
            // least one tap is always kept.
            hi = std::max(hi, lo);
            int n = std::min(hi - lo + 1, maxTaps);
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                w[size_t(i)] = lanczos((lo + i - centre) / stretch);
                sum += w[size_t(i)];
            }
            int16_t* out = &weights[size_t(o) * size_t(maxTaps)];
            int total = 0;
            for (int i = 0; i < n; ++i) {
                // Weights are normalised by their sum, so a run cut short at an image edge still
                // adds up to one.
                out[i] = int16_t(std::lround(w[size_t(i)] / sum * kWeightOne));
                total += out[i];
            }
            // Rounding may leave the weights a little off one; give the rest to the largest.
            int largest = int(std::max_element(out, out + n) - out);
            out[largest] = int16_t(out[largest] + (kWeightOne - total));
            first[size_t(o)] = lo;
            count[size_t(o)] = n;
        }
    }
};

inline uint8_t clampToByte(int value)
{
    // Adds half before the shift to round: 128 times 16384 plus 8191 gives 128.
    value = (value + (kWeightOne >> 1)) >> kWeightBits;
    return uint8_t(std::clamp(value, 0, 255));
}

// Colour may not exceed alpha in premultiplied pixels; the negative lobes can push it over.
inline void storePixel(uint8_t* out, const int* sums)
{
    uint8_t a = clampToByte(sums[3]);
    out[0] = std::min(clampToByte(sums[0]), a);
    out[1] = std::min(clampToByte(sums[1]), a);
    out[2] = std::min(clampToByte(sums[2]), a);
    out[3] = a;
}

Bitmap resampleRows(const Bitmap& source, int width)
{
    if (width == source.width)
        return source;
    AxisWeights axis(source.width, width);
    Bitmap result = Bitmap::uninitialised(width, source.height);
    for (int y = 0; y < source.height; ++y) {
        const uint8_t* in = source.row(y);
        uint8_t* out = result.row(y);
        for (int x = 0; x < width; ++x) {
            const int16_t* w = &axis.weights[size_t(x) * size_t(axis.maxTaps)];
            const uint8_t* p = in + size_t(axis.first[size_t(x)]) * 4;
            int sums[4] = {0, 0, 0, 0};
            for (int t = 0; t < axis.count[size_t(x)]; ++t, p += 4) {
                sums[0] += p[0] * w[t];
                sums[1] += p[1] * w[t];
                sums[2] += p[2] * w[t];
                sums[3] += p[3] * w[t];
            }
            storePixel(out + size_t(x) * 4, sums);
        }
    }
    return result;
}

Bitmap resampleColumns(const Bitmap& source, int height)
{
    if (height == source.height)
        return source;
    AxisWeights axis(source.height, height);
    Bitmap result = Bitmap::uninitialised(source.width, height);
    size_t values = source.stride();
    // One sum per byte of a row, so each source row adds into every output byte in a single inner
    // loop.
    std::vector<int> sums(values);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int16_t* w = &axis.weights[size_t(y) * size_t(axis.maxTaps)];
        for (int t = 0; t < axis.count[size_t(y)]; ++t) {
            const uint8_t* in = source.row(axis.first[size_t(y)] + t);
            int weight = w[t];
            for (size_t i = 0; i < values; ++i)
                sums[i] += in[i] * weight;
        }
        uint8_t* out = result.row(y);
        for (size_t i = 0; i < values; i += 4)
            storePixel(out + i, &sums[i]);
    }
    return result;
}

}

Bitmap resampleBitmap(const Bitmap& source, int width, int height)
{
    if (source.isEmpty() || width <= 0 || height <= 0)
        return Bitmap(std::max(width, 0), std::max(height, 0));
    // The column pass runs over whole rows at once and vectorises; the row pass does not. Shrinking the height
    // first leaves the row pass fewer rows; enlarging it, last.
    if (height <= source.height)
        return resampleRows(resampleColumns(source, height), width);
    return resampleColumns(resampleRows(source, width), height);
}
