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

double toLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double toEncoded(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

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

    // The exposed colour as a BGRA pixel in memory order, read as one 32-bit word.
    uint32_t pixel(Rgb c) const
    {
        const uint8_t bytes[4] = {channel[2][c.b], channel[1][c.g], channel[0][c.r], 255};
        uint32_t word;
        std::memcpy(&word, bytes, 4);
        return word;
    }
};

uint32_t opaquePixel(Rgb c)
{
    const uint8_t bytes[4] = {c.b, c.g, c.r, 255};
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Where the moving shapes are at a time, in scene space: x from -1 to 1 across the wide camera's view, y down,
// 0 at the centre; the ground starts at y = 0.1.
struct SceneGeometry {
    double discX, discY = -0.25, discR = 0.15;
    double squareX = -0.5, squareY, squareHalf = 0.12;
    static constexpr double horizon = 0.1;

    explicit SceneGeometry(double t)
        : discX(0.8 * std::sin(2 * M_PI * t / 6)), squareY(0.3 * std::sin(2 * M_PI * t / 2.5))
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
    // The pixel positions (continuous, pixel centres at whole numbers) of scene coordinates.
    double pixelX(double sx) const { return (sx * m + 1) / 2 * width - 0.5; }
    double pixelY(double sy) const { return (sy * m / aspect + 1) / 2 * height - 0.5; }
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
template<typename Value>
std::vector<Value> portraitToSensor(const std::vector<Value>& canvas, int sensorWidth, int sensorHeight)
{
    std::vector<Value> sensor(canvas.size());
    for (int y = 0; y < sensorHeight; ++y)
        for (int x = 0; x < sensorWidth; ++x)
            sensor[size_t(y) * size_t(sensorWidth) + size_t(x)] =
                canvas[size_t(x) * size_t(sensorHeight) + size_t(sensorHeight - 1 - y)];
    return sensor;
}

// The pixels [first, end) of a line of `count` where `inside` holds, the set being one run that lies within a
// pixel or two of [low, high]: the estimate is widened, then trimmed by the exact test, so the run matches a
// per-pixel test of the same condition.
template<typename Inside>
std::pair<int, int> runWhere(int count, double low, double high, Inside inside)
{
    if (!(low <= high))
        return {0, 0};
    int first = int(std::clamp(std::floor(low) - 2, 0.0, double(count)));
    int end = int(std::clamp(std::ceil(high) + 3, 0.0, double(count)));
    while (first > 0 && inside(first - 1))
        --first;
    while (end < count && inside(end))
        ++end;
    while (first < end && !inside(first))
        ++first;
    while (end > first && !inside(end - 1))
        --end;
    return {first, end};
}

// The whole-pixel map from a picture as shown under an orientation to the upright canvas:
// canvas x = a * x + b * y + c, canvas y = d * x + e * y + f, each of a, b, d, e being -1, 0 or 1.
struct CanvasMap {
    int a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;

    CanvasMap(ImageOrientation shownAs, int sensorWidth, int sensorHeight)
    {
        const AffineTransform shownToSensor = displayToStoredTransform(shownAs, sensorWidth, sensorHeight);
        auto canvasOf = [&](int x, int y) {
            const Point stored = shownToSensor.apply(Point{x + 0.5, y + 0.5});
            const int sx = int(std::floor(stored.x)), sy = int(std::floor(stored.y));
            return std::pair{sensorHeight - 1 - sy, sx};
        };
        const auto [x0, y0] = canvasOf(0, 0);
        const auto [x1, y1] = canvasOf(1, 0);
        const auto [x2, y2] = canvasOf(0, 1);
        a = x1 - x0;
        d = y1 - y0;
        b = x2 - x0;
        e = y2 - y0;
        c = x0;
        f = y0;
    }
    // A rectangle of the canvas [x0, x1) x [y0, y1) as the rectangle of the shown picture holding it.
    void shownRect(int x0, int y0, int x1, int y1, int& ox0, int& oy0, int& ox1, int& oy1) const
    {
        const int det = a * e - b * d;
        auto shown = [&](int cx, int cy, int& ox, int& oy) {
            ox = (e * (cx - c) - b * (cy - f)) * det;
            oy = (a * (cy - f) - d * (cx - c)) * det;
        };
        int ax, ay, bx, by;
        shown(x0, y0, ax, ay);
        shown(x1 - 1, y1 - 1, bx, by);
        ox0 = std::min(ax, bx);
        oy0 = std::min(ay, by);
        ox1 = std::max(ax, bx) + 1;
        oy1 = std::max(ay, by) + 1;
    }
};

// Draws the scene into a picture that shows the upright canvas turned as its map says. Every output row is a
// row or a column of the canvas, made as runs of one colour over two pre-made lines of the still background
// (sky above checked ground, one for each parity of the tiles), so a picture costs about what filling it does.
class SceneDrawing {
public:
    SceneDrawing(PixelBuffer& target, const SceneFrame& frame, ImageOrientation shownAs)
        : m_target(target),
          m_swaps(orientationSwapsAxes(shownAs)),
          m_sensorWidth(m_swaps ? target.height() : target.width()),
          m_sensorHeight(m_swaps ? target.width() : target.height()),
          m_canvasWidth(m_sensorHeight),
          m_canvasHeight(m_sensorWidth),
          m_map(shownAs, m_sensorWidth, m_sensorHeight),
          m_tones(frame.exposure),
          m_geometry(frame.time),
          m_pixels(m_canvasWidth, m_canvasHeight, frame)
    {
        const bool front = frame.position == DevicePosition::Front;
        const Rgb sky = front ? Rgb{200, 170, 140} : Rgb{110, 160, 220};
        const Rgb skyLow = front ? Rgb{230, 200, 160} : Rgb{190, 215, 240};
        const uint32_t groundA = m_tones.pixel(front ? Rgb{120, 80, 60} : Rgb{90, 140, 70});
        const uint32_t groundB = m_tones.pixel(front ? Rgb{150, 105, 80} : Rgb{120, 170, 90});
        m_disc = m_tones.pixel(front ? Rgb{240, 240, 240} : Rgb{250, 220, 60});
        m_square = m_tones.pixel(Rgb{200, 40, 40});

        // Tile columns and the background of each canvas row.
        std::vector<int> tileColumn(static_cast<size_t>(m_canvasWidth));
        for (int px = 0; px < m_canvasWidth; ++px)
            tileColumn[size_t(px)] = int(std::floor(m_pixels.sceneX(px) * 5));
        std::vector<int> tileRow(static_cast<size_t>(m_canvasHeight));
        std::vector<uint32_t> skyRow(static_cast<size_t>(m_canvasHeight));
        m_groundRow.resize(size_t(m_canvasHeight));
        for (int py = 0; py < m_canvasHeight; ++py) {
            const double sy = m_pixels.sceneY(py);
            tileRow[size_t(py)] = int(std::floor(sy * 5));
            m_groundRow[size_t(py)] = sy >= SceneGeometry::horizon;
            Rgb background = sky;
            if (sy < SceneGeometry::horizon) {
                double k = std::clamp((sy + m_pixels.aspect) / (m_pixels.aspect + SceneGeometry::horizon), 0.0, 1.0);
                background = {uint8_t(sky.r + (skyLow.r - sky.r) * k), uint8_t(sky.g + (skyLow.g - sky.g) * k),
                              uint8_t(sky.b + (skyLow.b - sky.b) * k)};
            }
            skyRow[size_t(py)] = m_tones.pixel(background);
        }
        auto tile = [&](int column, int row) { return ((column + row) & 1) ? groundA : groundB; };
        for (int parity = 0; parity < 2; ++parity) {
            // A canvas row of the ground whose tile row has this parity; a canvas column whose tile column has it.
            m_rowLine[parity].resize(size_t(m_canvasWidth));
            for (int px = 0; px < m_canvasWidth; ++px)
                m_rowLine[parity][size_t(px)] = tile(tileColumn[size_t(px)], parity);
            m_columnLine[parity].resize(size_t(m_canvasHeight));
            for (int py = 0; py < m_canvasHeight; ++py)
                m_columnLine[parity][size_t(py)] =
                    m_groundRow[size_t(py)] ? tile(parity, tileRow[size_t(py)]) : skyRow[size_t(py)];
        }
        m_skyRow = std::move(skyRow);
        m_tileRow = std::move(tileRow);
        m_tileColumn = std::move(tileColumn);
    }

    void drawScene()
    {
        const bool alongRows = m_map.d == 0;   // output rows run along canvas rows
        std::vector<uint32_t> line(static_cast<size_t>(alongRows ? m_canvasWidth : m_canvasHeight));
        for (int y = 0; y < m_target.height(); ++y) {
            const int lineIndex = alongRows ? m_map.e * y + m_map.f : m_map.b * y + m_map.c;
            if (alongRows)
                canvasRow(lineIndex, line);
            else
                canvasColumn(lineIndex, line);
            auto* row = reinterpret_cast<uint32_t*>(m_target.baseAddress() + size_t(y) * m_target.bytesPerRow());
            const int step = alongRows ? m_map.a : m_map.d;
            if (step > 0)
                std::memcpy(row, line.data(), line.size() * 4);
            else
                std::reverse_copy(line.begin(), line.end(), row);
        }
    }

    // A rectangle of the canvas in one colour.
    void fillCanvasRect(int x0, int y0, int w, int h, Rgb colour)
    {
        int ox0, oy0, ox1, oy1;
        m_map.shownRect(x0, y0, x0 + w, y0 + h, ox0, oy0, ox1, oy1);
        fillShownRect(ox0, oy0, ox1, oy1, opaquePixel(colour));
    }
    int canvasWidth() const { return m_canvasWidth; }
    int canvasHeight() const { return m_canvasHeight; }

private:
    void fillShownRect(int x0, int y0, int x1, int y1, uint32_t pixel)
    {
        x0 = std::max(0, x0);
        y0 = std::max(0, y0);
        x1 = std::min(m_target.width(), x1);
        y1 = std::min(m_target.height(), y1);
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(m_target.baseAddress() + size_t(y) * m_target.bytesPerRow());
            std::fill(row + x0, row + std::max(x0, x1), pixel);
        }
    }

    void canvasRow(int py, std::vector<uint32_t>& line) const
    {
        const int n = m_canvasWidth;
        if (m_groundRow[size_t(py)])
            std::memcpy(line.data(), m_rowLine[m_tileRow[size_t(py)] & 1].data(), size_t(n) * 4);
        else
            std::fill(line.begin(), line.end(), m_skyRow[size_t(py)]);
        const SceneGeometry& g = m_geometry;
        const double sy = m_pixels.sceneY(py);
        if (std::abs(sy - g.squareY) <= g.squareHalf) {
            auto [first, end] =
                runWhere(n, m_pixels.pixelX(g.squareX - g.squareHalf), m_pixels.pixelX(g.squareX + g.squareHalf),
                         [&](int px) { return std::abs(m_pixels.sceneX(px) - g.squareX) <= g.squareHalf; });
            std::fill(line.begin() + first, line.begin() + end, m_square);
        }
        const double dy = sy - g.discY;
        if (dy * dy <= g.discR * g.discR) {
            const double half = std::sqrt(g.discR * g.discR - dy * dy);
            auto [first, end] = runWhere(n, m_pixels.pixelX(g.discX - half), m_pixels.pixelX(g.discX + half),
                                         [&](int px) { return std::abs(m_pixels.sceneX(px) - g.discX) <= half; });
            std::fill(line.begin() + first, line.begin() + end, m_disc);
        }
    }

    void canvasColumn(int px, std::vector<uint32_t>& line) const
    {
        const int n = m_canvasHeight;
        std::memcpy(line.data(), m_columnLine[m_tileColumn[size_t(px)] & 1].data(), size_t(n) * 4);
        const SceneGeometry& g = m_geometry;
        const double sx = m_pixels.sceneX(px);
        if (std::abs(sx - g.squareX) <= g.squareHalf) {
            auto [first, end] =
                runWhere(n, m_pixels.pixelY(g.squareY - g.squareHalf), m_pixels.pixelY(g.squareY + g.squareHalf),
                         [&](int py) { return std::abs(m_pixels.sceneY(py) - g.squareY) <= g.squareHalf; });
            std::fill(line.begin() + first, line.begin() + end, m_square);
        }
        const double dx = sx - g.discX;
        if (std::abs(dx) <= g.discR) {
            const double half = std::sqrt(g.discR * g.discR - dx * dx);
            auto inside = [&](int py) {
                const double dy = m_pixels.sceneY(py) - g.discY;
                return dy * dy <= g.discR * g.discR && std::abs(dx) <= std::sqrt(g.discR * g.discR - dy * dy);
            };
            auto [first, end] = runWhere(n, m_pixels.pixelY(g.discY - half), m_pixels.pixelY(g.discY + half), inside);
            std::fill(line.begin() + first, line.begin() + end, m_disc);
        }
    }

    PixelBuffer& m_target;
    bool m_swaps;
    int m_sensorWidth, m_sensorHeight, m_canvasWidth, m_canvasHeight;
    CanvasMap m_map;
    ToneTable m_tones;
    SceneGeometry m_geometry;
    PixelMapper m_pixels;
    uint32_t m_disc = 0, m_square = 0;
    std::vector<int> m_tileColumn, m_tileRow;
    std::vector<uint32_t> m_skyRow;
    std::vector<bool> m_groundRow;
    std::vector<uint32_t> m_rowLine[2], m_columnLine[2];
};

// Seven segments a..g of each digit, as bits 0..6.
constexpr uint8_t segmentsOfDigit[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// Draws digits, ':' and '.' from (x, y) of the canvas with cells `height` high; returns the width drawn.
int drawText(SceneDrawing& canvas, int x, int y, int height, const std::string& text, Rgb colour)
{
    const int t = std::max(1, height / 8), w = height / 2, half = height / 2;
    int start = x;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            uint8_t s = segmentsOfDigit[ch - '0'];
            if (s & 0x01)
                canvas.fillCanvasRect(x, y, w, t, colour);
            if (s & 0x02)
                canvas.fillCanvasRect(x + w - t, y, t, half, colour);
            if (s & 0x04)
                canvas.fillCanvasRect(x + w - t, y + half, t, half, colour);
            if (s & 0x08)
                canvas.fillCanvasRect(x, y + height - t, w, t, colour);
            if (s & 0x10)
                canvas.fillCanvasRect(x, y + half, t, half, colour);
            if (s & 0x20)
                canvas.fillCanvasRect(x, y, t, half, colour);
            if (s & 0x40)
                canvas.fillCanvasRect(x, y + half - t / 2, w, t, colour);
            x += w + t * 2;
        } else if (ch == ':') {
            canvas.fillCanvasRect(x, y + height / 4, t, t, colour);
            canvas.fillCanvasRect(x, y + 3 * height / 4, t, t, colour);
            x += t * 3;
        } else if (ch == '.') {
            canvas.fillCanvasRect(x, y + height - t, t, t, colour);
            x += t * 3;
        } else {
            x += w;
        }
    }
    return x - start;
}

void drawOverlay(SceneDrawing& canvas, const SceneFrame& frame)
{
    const int width = canvas.canvasWidth(), canvasHeight = canvas.canvasHeight();
    const int height = std::max(8, std::min(width, canvasHeight) / 16);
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
    const int left = std::max(0, (width - canvasHeight * 9 * 2 / 39) / 2);
    canvas.fillCanvasRect(left + margin / 2, margin / 2, boxWidth, height * 2 + margin * 2, {0, 0, 0});
    drawText(canvas, left + margin, margin, height, clock, {255, 255, 255});
    drawText(canvas, left + margin, margin + height + margin / 2, height, counter, {255, 220, 0});
}

// A sum of `count` bytes divided by `count`, as a multiply and a shift: the division per byte was most of what a
// defocused frame cost. With m = ceil(2^Shift / count) the quotient is exact (floored) for every sum up to
// 255 * count while 255 * count * count stays below 2^Shift: in 32 bits (which vectorise best) for windows of up
// to 255 bytes, in 64 for any a picture has.
template<typename Word, int Shift>
class WindowAverage {
public:
    static constexpr int largestCount = Shift == 24 ? 255 : 65535;
    explicit WindowAverage(int count)
        : m_multiplier(Word(((uint64_t(1) << Shift) + uint64_t(count) - 1) / uint64_t(count)))
    {
    }
    uint8_t operator()(uint32_t sum) const { return uint8_t((Word(sum) * m_multiplier) >> Shift); }

private:
    Word m_multiplier;
};
using ShortWindowAverage = WindowAverage<uint32_t, 24>;
using LongWindowAverage = WindowAverage<uint64_t, 40>;

// Running-sum box blurs, so their cost does not grow with the radius. Every byte of a pixel is averaged, its alpha
// too: the scene is opaque, so its alpha averages to 255 and stays. Along rows: each
// row from a copy of itself widened by its end pixels, so the window never leaves it. Down columns: the rows in
// order, with the sums of every column kept and the rows still needed for subtracting kept in a ring, so memory is
// read in order.
template<typename Average>
void blurRows(PixelBuffer& target, int radius)
{
    const int width = target.width();
    const int count = 2 * radius + 1;
    const Average average(count);
    std::vector<uint8_t> padded(size_t(width + 2 * radius) * 4);
    for (int y = 0; y < target.height(); ++y) {
        uint8_t* row = target.baseAddress() + size_t(y) * target.bytesPerRow();
        uint8_t* middle = padded.data() + size_t(radius) * 4;
        std::memcpy(middle, row, size_t(width) * 4);
        for (int i = 0; i < radius; ++i) {
            std::memcpy(padded.data() + size_t(i) * 4, row, 4);
            std::memcpy(middle + size_t(width + i) * 4, row + size_t(width - 1) * 4, 4);
        }
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += padded[size_t(i) * 4 + size_t(c)];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] = average(sum[c]);
            if (x + 1 == width)
                break;
            const uint8_t* coming = padded.data() + size_t(x + count) * 4;
            const uint8_t* leaving = padded.data() + size_t(x) * 4;
            for (int c = 0; c < 4; ++c)
                sum[c] += uint32_t(coming[c]) - uint32_t(leaving[c]);
        }
    }
}

template<typename Average>
void blurColumns(PixelBuffer& target, int radius)
{
    const int width = target.width(), height = target.height();
    const size_t rowBytes = size_t(width) * 4;
    auto row = [&](int y) {
        return target.baseAddress() + size_t(std::clamp(y, 0, height - 1)) * target.bytesPerRow();
    };
    const int ringRows = radius + 1;
    std::vector<uint8_t> ring(size_t(ringRows) * rowBytes);
    std::vector<uint32_t> sums(rowBytes);
    for (int i = -radius; i <= radius; ++i) {
        const uint8_t* source = row(i);
        for (size_t k = 0; k < rowBytes; ++k)
            sums[k] += source[k];
    }
    const Average average(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        uint8_t* out = row(y);
        uint8_t* kept = ring.data() + size_t(y % ringRows) * rowBytes;
        std::memcpy(kept, out, rowBytes);
        for (size_t k = 0; k < rowBytes; ++k)
            out[k] = average(sums[k]);
        // The row leaving the window was overwritten already; its original is in the ring.
        const int leaving = std::max(0, y - radius);
        const uint8_t* gone = ring.data() + size_t(leaving % ringRows) * rowBytes;
        const uint8_t* coming = row(y + radius + 1);
        for (size_t k = 0; k < rowBytes; ++k)
            sums[k] += uint32_t(coming[k]) - uint32_t(gone[k]);
    }
}

void blurForDefocus(PixelBuffer& target, float defocus)
{
    const int longSide = std::max(target.width(), target.height());
    const int radius = int(std::lround(defocus * longSide * 0.03));
    if (radius < 1)
        return;
    if (2 * radius + 1 <= ShortWindowAverage::largestCount) {
        blurRows<ShortWindowAverage>(target, radius);
        blurColumns<ShortWindowAverage>(target, radius);
    } else {
        blurRows<LongWindowAverage>(target, radius);
        blurColumns<LongWindowAverage>(target, radius);
    }
}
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

void renderScene(PixelBuffer& target, const SceneFrame& frame) { renderScene(target, frame, ImageOrientation::Up); }

void renderScene(PixelBuffer& target, const SceneFrame& frame, ImageOrientation shownAs)
{
    if (target.width() <= 0 || target.height() <= 0 || target.pixelFormat() != PixelFormat::BGRA32)
        return;
    SceneDrawing drawing(target, frame, shownAs);
    drawing.drawScene();
    blurForDefocus(target, frame.exposure.defocus);
    if (frame.overlay)
        drawOverlay(drawing, frame);
}

}
