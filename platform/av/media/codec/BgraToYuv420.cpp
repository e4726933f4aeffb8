#include "platform/av/media/codec/BgraToYuv420.h"

#include <algorithm>

namespace av {

namespace {

// BT.601 in 16-bit fixed point. Full range (JPEG): Y = 0.299 R + 0.587 G + 0.114 B; Cb = 0.5 (B - Y) / (1 - 0.114);
// Cr = 0.5 (R - Y) / (1 - 0.299). Video range (H.264): the same scaled to 219 / 255 for Y above 16 and to 224 / 255
// for Cb and Cr, each row of chroma weights still summing to 0 so that greys stay at 128.
struct Coefficients {
    int yR, yG, yB, yOffset;
    int cbR, cbG, cbB;
    int crR, crG, crB;
};
constexpr Coefficients fullRangeCoefficients{19595, 38470, 7471, 0, -11059, -21709, 32768, 32768, -27439, -5329};
constexpr Coefficients videoRangeCoefficients{16829, 33039, 6416, 16, -9715, -19070, 28785, 28784, -24103, -4681};

// Kept as plain loops over independent pixels so that the compiler vectorises them.
template<const Coefficients& k>
void lumaRow(const uint8_t* bgra, uint8_t* luma, int width)
{
    for (int x = 0; x < width; ++x) {
        const int b = bgra[4 * x], g = bgra[4 * x + 1], r = bgra[4 * x + 2];
        luma[x] = uint8_t((k.yR * r + k.yG * g + k.yB * b + (k.yOffset << 16) + (1 << 15)) >> 16);
    }
}

// `r`, `g` and `b` are sums of four pixels. Only a saturated blue or red at full range reaches past 255.
uint8_t chroma(int r, int g, int b, int kr, int kg, int kb)
{
    return uint8_t(std::min(255, (kr * r + kg * g + kb * b + (128 << 18) + (1 << 17)) >> 18));
}

template<const Coefficients& k>
void chromaRow(const uint8_t* top, const uint8_t* bottom, uint8_t* cb, uint8_t* cr, int width)
{
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x) {
        const uint8_t* a = top + 8 * x;
        const uint8_t* c = bottom + 8 * x;
        const int b = a[0] + a[4] + c[0] + c[4], g = a[1] + a[5] + c[1] + c[5], r = a[2] + a[6] + c[2] + c[6];
        cb[x] = chroma(r, g, b, k.cbR, k.cbG, k.cbB);
        cr[x] = chroma(r, g, b, k.crR, k.crG, k.crB);
    }
    if (width % 2) {
        // The last column alone: its two pixels count twice.
        const uint8_t* a = top + 8 * pairs;
        const uint8_t* c = bottom + 8 * pairs;
        const int b = 2 * (a[0] + c[0]), g = 2 * (a[1] + c[1]), r = 2 * (a[2] + c[2]);
        cb[pairs] = chroma(r, g, b, k.cbR, k.cbG, k.cbB);
        cr[pairs] = chroma(r, g, b, k.crR, k.crG, k.crB);
    }
}

template<const Coefficients& k>
void convert(const uint8_t* bgra, size_t bgraBytesPerRow, int width, int rows, uint8_t* const planes[3],
             const int bytesPerRow[3])
{
    for (int row = 0; row < rows; row += 2) {
        const uint8_t* top = bgra + size_t(row) * bgraBytesPerRow;
        // The last row of an odd count pairs with itself.
        const uint8_t* bottom = row + 1 < rows ? top + bgraBytesPerRow : top;
        lumaRow<k>(top, planes[0] + ptrdiff_t(row) * bytesPerRow[0], width);
        if (row + 1 < rows)
            lumaRow<k>(bottom, planes[0] + ptrdiff_t(row + 1) * bytesPerRow[0], width);
        chromaRow<k>(top, bottom, planes[1] + ptrdiff_t(row / 2) * bytesPerRow[1],
                     planes[2] + ptrdiff_t(row / 2) * bytesPerRow[2], width);
    }
}

}

void convertBgraToYuv420(const uint8_t* bgra, size_t bgraBytesPerRow, int width, int rows, bool fullRange,
                         uint8_t* const planes[3], const int bytesPerRow[3])
{
    if (fullRange)
        convert<fullRangeCoefficients>(bgra, bgraBytesPerRow, width, rows, planes, bytesPerRow);
    else
        convert<videoRangeCoefficients>(bgra, bgraBytesPerRow, width, rows, planes, bytesPerRow);
}

}
