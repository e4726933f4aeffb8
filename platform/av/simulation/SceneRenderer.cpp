#include "platform/av/simulation/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace av {

namespace {

struct Rgb {
    uint8_t r, g, b;
};

double toLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double toEncoded(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// Per channel, scene value to exposed value, built once per picture.
struct ToneTable {
    std::array<uint8_t, 256> channel[3];

    explicit ToneTable(const CaptureDevice::Exposure& exposure)
    {
        const double gain[3] = {exposure.brightness * exposure.red, exposure.brightness * exposure.green,
                                exposure.brightness * exposure.blue};
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v) {
                double linear = std::min(1.0, toLinear(v / 255.0) * gain[c]);
                channel[c][size_t(v)] = uint8_t(std::lround(toEncoded(linear) * 255));
            }
    }
};

void fillRect(PixelBuffer& target, int x0, int y0, int w, int h, Rgb colour)
{
    int x1 = std::min(target.width(), x0 + w), y1 = std::min(target.height(), y0 + h);
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = target.baseAddress() + size_t(y) * target.bytesPerRow() + size_t(x0) * 4;
        for (int x = x0; x < x1; ++x, p += 4) {
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
            p[3] = 255;
        }
    }
}

// Seven segments a..g of each digit, as bits 0..6.
constexpr uint8_t segmentsOfDigit[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// Draws digits, ':' and '.' from (x, y) with cells `height` high; returns the width drawn.
int drawText(PixelBuffer& target, int x, int y, int height, const std::string& text, Rgb colour)
{
    const int t = std::max(1, height / 8), w = height / 2, half = height / 2;
    int start = x;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            uint8_t s = segmentsOfDigit[ch - '0'];
            if (s & 0x01) fillRect(target, x, y, w, t, colour);
            if (s & 0x02) fillRect(target, x + w - t, y, t, half, colour);
            if (s & 0x04) fillRect(target, x + w - t, y + half, t, half, colour);
            if (s & 0x08) fillRect(target, x, y + height - t, w, t, colour);
            if (s & 0x10) fillRect(target, x, y + half, t, half, colour);
            if (s & 0x20) fillRect(target, x, y, t, half, colour);
            if (s & 0x40) fillRect(target, x, y + half - t / 2, w, t, colour);
            x += w + t * 2;
        } else if (ch == ':') {
            fillRect(target, x, y + height / 4, t, t, colour);
            fillRect(target, x, y + 3 * height / 4, t, t, colour);
            x += t * 3;
        } else if (ch == '.') {
            fillRect(target, x, y + height - t, t, t, colour);
            x += t * 3;
        } else {
            x += w;
        }
    }
    return x - start;
}

void drawOverlay(PixelBuffer& target, const SceneFrame& frame)
{
    const int height = std::max(8, std::min(target.width(), target.height()) / 16);
    const int margin = height / 2;
    double seconds = std::max(0.0, frame.time);
    long total = long(seconds);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02ld:%02ld:%02ld.%02d", total / 3600 % 100, total / 60 % 60, total % 60,
                  int((seconds - double(total)) * 100));
    char counter[32];
    std::snprintf(counter, sizeof counter, "%06lld", static_cast<long long>(frame.frameNumber % 1000000));
    const int boxWidth = height * 8;
    // A preview filling a tall screen (up to 9 by 19.5) crops the picture's sides; the clock stays in view.
    const int left = std::max(0, (target.width() - target.height() * 9 * 2 / 39) / 2);
    fillRect(target, left + margin / 2, margin / 2, boxWidth, height * 2 + margin * 2, {0, 0, 0});
    drawText(target, left + margin, margin, height, clock, {255, 255, 255});
    drawText(target, left + margin, margin + height + margin / 2, height, counter, {255, 220, 0});
}

// Where the moving shapes are at a time, in scene space: x from -1 to 1 across the wide camera's view, y down,
// 0 at the centre; the ground starts at y = 0.1.
struct SceneGeometry {
    double discX, discY = -0.25, discR = 0.15;
    double squareX = -0.5, squareY, squareHalf = 0.12;
    static constexpr double horizon = 0.1;

    explicit SceneGeometry(double t)
        : discX(0.8 * std::sin(2 * M_PI * t / 6))
        , squareY(0.3 * std::sin(2 * M_PI * t / 2.5))
    {
    }
};

enum class Region { Sky, Ground, Disc, Square };

// What lies under pixel (px, py) of a width x height picture.
struct PixelMapper {
    double width, height, aspect, m;
    PixelMapper(int w, int h, const SceneFrame& frame)
        : width(w), height(h), aspect(double(h) / w), m(std::max(0.01, frame.exposure.magnification))
    {
    }
    double sceneX(int px) const { return ((px + 0.5) / width * 2 - 1) / m; }
    double sceneY(int py) const { return ((py + 0.5) / height * 2 - 1) * aspect / m; }
};

Region regionAt(const SceneGeometry& g, double sx, double sy)
{
    double dx = sx - g.discX, dy = sy - g.discY;
    if (dx * dx + dy * dy <= g.discR * g.discR)
        return Region::Disc;
    if (std::abs(sx - g.squareX) <= g.squareHalf && std::abs(sy - g.squareY) <= g.squareHalf)
        return Region::Square;
    return sy >= SceneGeometry::horizon ? Region::Ground : Region::Sky;
}

// The sensor is landscape and mounted a quarter turn from a phone held upright: what the upright phone sees
// (a portrait canvas, sensor height wide and sensor width tall) lies in the sensor turned a quarter anticlockwise,
// so that the portrait connection's clockwise turn ("right") shows it upright. Sensor (x, y) is canvas
// (sensorHeight - 1 - y, x).
template <typename Value>
std::vector<Value> portraitToSensor(const std::vector<Value>& canvas, int sensorWidth, int sensorHeight)
{
    std::vector<Value> sensor(canvas.size());
    for (int y = 0; y < sensorHeight; ++y)
        for (int x = 0; x < sensorWidth; ++x)
            sensor[size_t(y) * size_t(sensorWidth) + size_t(x)] =
                canvas[size_t(x) * size_t(sensorHeight) + size_t(sensorHeight - 1 - y)];
    return sensor;
}

void renderUpright(PixelBuffer& target, const SceneFrame& frame);

}

std::vector<float> renderSceneDepth(int sensorWidth, int sensorHeight, const SceneFrame& frame)
{
    const int width = std::max(0, sensorHeight), height = std::max(0, sensorWidth);
    const SceneGeometry g(frame.time);
    const PixelMapper map(width, height, frame);
    std::vector<float> depth(size_t(std::max(0, width)) * size_t(std::max(0, height)));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            double sy = map.sceneY(py);
            float d = 20;
            switch (regionAt(g, map.sceneX(px), sy)) {
            case Region::Sky: d = 20; break;
            case Region::Ground: d = float(std::min(20.0, 0.5 / (sy - SceneGeometry::horizon + 0.025))); break;
            case Region::Disc: d = 3; break;
            case Region::Square: d = 1.5f; break;
            }
            depth[size_t(py) * size_t(width) + size_t(px)] = d;
        }
    return portraitToSensor(depth, height, width);
}

std::vector<uint8_t> renderSceneMatte(int sensorWidth, int sensorHeight, const SceneFrame& frame)
{
    const int width = std::max(0, sensorHeight), height = std::max(0, sensorWidth);
    const SceneGeometry g(frame.time);
    const PixelMapper map(width, height, frame);
    std::vector<uint8_t> matte(size_t(std::max(0, width)) * size_t(std::max(0, height)));
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (regionAt(g, map.sceneX(px), map.sceneY(py)) == Region::Square)
                matte[size_t(py) * size_t(width) + size_t(px)] = 255;
    return portraitToSensor(matte, height, width);
}

void renderScene(PixelBuffer& target, const SceneFrame& frame)
{
    const int width = target.width(), height = target.height();
    if (width <= 0 || height <= 0)
        return;
    auto canvas = PixelBuffer::create(height, width, PixelFormat::BGRA32);
    renderUpright(*canvas, frame);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(target.baseAddress() + size_t(y) * target.bytesPerRow());
        const uint8_t* column = canvas->baseAddress() + size_t(height - 1 - y) * 4;
        for (int x = 0; x < width; ++x)
            std::memcpy(row + x, column + size_t(x) * canvas->bytesPerRow(), 4);
    }
}

namespace {

void blurForDefocus(PixelBuffer& target, float defocus);

void renderUpright(PixelBuffer& target, const SceneFrame& frame)
{
    const int width = target.width(), height = target.height();
    if (width <= 0 || height <= 0)
        return;
    const ToneTable tones(frame.exposure);
    const bool front = frame.position == DevicePosition::Front;
    const SceneGeometry g(frame.time);
    const PixelMapper map(width, height, frame);
    const Rgb sky = front ? Rgb{200, 170, 140} : Rgb{110, 160, 220};
    const Rgb skyLow = front ? Rgb{230, 200, 160} : Rgb{190, 215, 240};
    const Rgb groundA = front ? Rgb{120, 80, 60} : Rgb{90, 140, 70};
    const Rgb groundB = front ? Rgb{150, 105, 80} : Rgb{120, 170, 90};
    const Rgb disc = front ? Rgb{240, 240, 240} : Rgb{250, 220, 60};
    const Rgb square{200, 40, 40};

    for (int py = 0; py < height; ++py) {
        const double sy = map.sceneY(py);
        uint8_t* row = target.baseAddress() + size_t(py) * target.bytesPerRow();
        Rgb background = sky;
        if (sy < SceneGeometry::horizon) {
            double k = std::clamp((sy + map.aspect) / (map.aspect + SceneGeometry::horizon), 0.0, 1.0);
            background = {uint8_t(sky.r + (skyLow.r - sky.r) * k), uint8_t(sky.g + (skyLow.g - sky.g) * k),
                          uint8_t(sky.b + (skyLow.b - sky.b) * k)};
        }
        const bool ground = sy >= SceneGeometry::horizon;
        const int tileRow = int(std::floor(sy * 5));
        // The horizontal spans of the two shapes on this row, in scene x.
        const double dy = sy - g.discY;
        const double discHalf = dy * dy <= g.discR * g.discR ? std::sqrt(g.discR * g.discR - dy * dy) : -1;
        const bool squareRow = std::abs(sy - g.squareY) <= g.squareHalf;
        for (int px = 0; px < width; ++px) {
            const double sx = map.sceneX(px);
            Rgb c = background;
            if (ground)
                c = ((int(std::floor(sx * 5)) + tileRow) & 1) ? groundA : groundB;
            if (discHalf >= 0 && std::abs(sx - g.discX) <= discHalf)
                c = disc;
            else if (squareRow && std::abs(sx - g.squareX) <= g.squareHalf)
                c = square;
            uint8_t* p = row + size_t(px) * 4;
            p[0] = tones.channel[2][c.b];
            p[1] = tones.channel[1][c.g];
            p[2] = tones.channel[0][c.r];
            p[3] = 255;
        }
    }
    blurForDefocus(target, frame.exposure.defocus);
    if (frame.overlay)
        drawOverlay(target, frame);
}

// One pass of a running-sum box blur along rows (`step` 4: pixels of a row) or columns (`step` the row
// length), so its cost does not grow with the radius.
void boxBlurPass(uint8_t* base, int lines, int length, size_t lineStride, size_t step, int radius)
{
    std::vector<uint8_t> copy(size_t(length) * 4);
    for (int line = 0; line < lines; ++line) {
        uint8_t* start = base + size_t(line) * lineStride;
        for (int i = 0; i < length; ++i) std::memcpy(&copy[size_t(i) * 4], start + size_t(i) * step, 4);
        int sum[3] = {0, 0, 0};
        auto at = [&](int i, int c) { return int(copy[size_t(std::clamp(i, 0, length - 1)) * 4 + size_t(c)]); };
        for (int i = -radius; i <= radius; ++i)
            for (int c = 0; c < 3; ++c) sum[c] += at(i, c);
        const int count = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            uint8_t* p = start + size_t(i) * step;
            for (int c = 0; c < 3; ++c) {
                p[c] = uint8_t(sum[c] / count);
                sum[c] += at(i + radius + 1, c) - at(i - radius, c);
            }
        }
    }
}

void blurForDefocus(PixelBuffer& target, float defocus)
{
    const int longSide = std::max(target.width(), target.height());
    const int radius = int(std::lround(defocus * longSide * 0.03));
    if (radius < 1) return;
    boxBlurPass(target.baseAddress(), target.height(), target.width(), target.bytesPerRow(), 4, radius);
    boxBlurPass(target.baseAddress(), target.width(), target.height(), 4, target.bytesPerRow(), radius);
}

}

}
