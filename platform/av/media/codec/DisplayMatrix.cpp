/*
 * Reads and writes a stream's display-matrix side data as nine 32-bit integers. The six kept
 * entries map to the affine transform; on writing, the last column is 0, 0 and 1.0 in 2.30 fixed
 * point.
 */
#include "platform/av/media/codec/DisplayMatrix.h"

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

namespace av::displayMatrix {

namespace {
constexpr double fixed16 = 65536.0;
constexpr double fixed30 = 1073741824.0;
}

AffineTransform read(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // Missing or too short side data reads as the identity.
    if (!data || size < 9 * sizeof(int32_t))
        return AffineTransform::identity();
    int32_t m[9];
    // Copied out rather than cast, so reading needs no particular alignment of the side data.
    std::memcpy(m, data, sizeof m);
    return {m[0] / fixed16, m[1] / fixed16, m[3] / fixed16, m[4] / fixed16, m[6] / fixed16, m[7] / fixed16};
}

void write(AVStream* stream, const AffineTransform& transform)
{
    if (transform.isIdentity())
        return;
    uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
    if (!data)
        return;
    // Rounds to the nearest 1/65536; e.g. 0.5 becomes 32768.
    auto fixed = [](double v) { return int32_t(std::lround(v * fixed16)); };
    int32_t m[9] = {fixed(transform.a),  fixed(transform.b),  0,
                    fixed(transform.c),  fixed(transform.d),  0,
                    fixed(transform.tx), fixed(transform.ty), int32_t(fixed30)};
    std::memcpy(data, m, sizeof m);
}

}
