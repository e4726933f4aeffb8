/*
 * Generates the pictures that filters load by relative path: colour lookup tables, seeded textures
 * of scratches, dust and tape, and a few fixed backdrops and an icon. `filterPictures` builds the
 * list once and pairs each path with a function that draws that picture only when called. Lookup
 * tables map every point of a 64-step RGB grid through a look function into a 512 x 512 image.
 * Textures draw their random values from `Dice` with fixed seeds, so each path gets the same
 * sequence of values on every run.
 */
#include "tools/picturegen/FilterPictures.h"

#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace {

// A gradient over `rect` only (a gradient alone paints the whole clip).
void fillGradient(BitmapContext& context, const Rect& rect, Color from, Color to, Point start, Point end)
{
    // Saving and restoring the state undoes the clip, so later drawing is not confined to `rect`.
    context.saveState();
    context.clipToRect(rect);
    context.drawLinearGradient({{0, from}, {1, to}}, start, end);
    context.restoreState();
}

// A small fixed generator (64-bit LCG, high bits out): the same numbers on every platform and library.
class Dice {
public:
    // The seed is advanced by one step before use, so seed 0 does not start from a zero state.
    explicit Dice(uint64_t seed) : m_state(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    double unit()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Shifting right by 11 keeps the top 53 bits, and dividing by 2^53 gives a value from 0 up
        // to but never reaching 1.
        return double(m_state >> 11) / double(1ULL << 53);
    }
    // `low` can be returned but `high` never is.
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    uint64_t m_state;
};

using Rgb = std::array<double, 3>;
using Look = std::function<Rgb(Rgb)>;

// Out-of-range values are clamped first, so 1.05 gives 255 and -0.2 gives 0; 0.5 gives
// lround(127.5) = 128.
uint8_t byteOf(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

// The lookup layout: tile k = blue level at column k mod 8, row k / 8; inside it red runs right, green down.
Image lookupTable(const Look& look)
{
    Bitmap bitmap(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            // For example, x = 200 and y = 70 fall in tile 1 * 8 + 3 = 11, so blue is 11/63, red
            // is (200 % 64) / 63 = 8/63 and green is 6/63.
            const int tile = (y / 64) * 8 + x / 64;
            // With the identity look, each pixel simply holds its own grid colour.
            const Rgb colour = look({(x % 64) / 63.0, (y % 64) / 63.0, tile / 63.0});
            uint8_t* pixel = bitmap.pixel(x, y);
            pixel[0] = byteOf(colour[0]);
            pixel[1] = byteOf(colour[1]);
            pixel[2] = byteOf(colour[2]);
            pixel[3] = 255;
        }
    }
    return Image(std::move(bitmap));
}

// The weights add up to 1, so a grey input such as (0.5, 0.5, 0.5) keeps a luminance of 0.5.
double luminance(const Rgb& c) { return 0.2125 * c[0] + 0.7154 * c[1] + 0.0721 * c[2]; }

// Each channel is pulled toward the luminance: 1 leaves the colour as it is, 0 turns it grey, and
// values in between mute it.
Rgb saturate(const Rgb& c, double amount)
{
    const double l = luminance(c);
    return {l + (c[0] - l) * amount, l + (c[1] - l) * amount, l + (c[2] - l) * amount};
}

Rgb softEleganceFirst(Rgb c)
{
    c = saturate(c, 0.85);
    // Maps 0 to 0.06 and 1 to 0.96, which lifts the blacks and dulls the whites.
    for (double& v : c)
        v = 0.06 + 0.9 * std::pow(v, 0.92);
    return c;
}

Rgb softEleganceSecond(Rgb c)
{
    // These offsets can push a channel past 1; byteOf clamps the result.
    c = {c[0] * 1.04 + 0.02, c[1] * 1.01 + 0.01, c[2] * 0.95 + 0.03};
    // For v between 0 and 1, the added term is 0 at both ends and largest, 0.08, at v = 0.5.
    for (double& v : c)
        v = v + 0.08 * std::sin(v * 3.14159265358979);   // a gentle S-curve
    return c;
}

// Red is raised and blue lowered; a red channel above about 0.95 ends up over 1 and is clamped by
// byteOf.
Rgb warm(Rgb c) { return {std::pow(c[0], 0.9) * 1.05, c[1] * 1.02, std::pow(c[2], 1.1) * 0.88}; }

Rgb faded(Rgb c)
{
    c = saturate(c, 0.7);
    // The channels are compressed into 0.14 to 0.9, so no pixel reaches full black or white.
    for (double& v : c)
        v = 0.14 + 0.76 * v;
    return c;
}

// Thin bright and dark hairlines running mostly down the frame, on a transparent ground.
Image scratches(uint64_t seed, int count)
{
    const Size size{720, 540};
    BitmapContext context(size);
    // Every stroke draws its values from `dice` in a fixed order, so adding or reordering a draw
    // changes all later strokes for the same seed.
    Dice dice(seed);
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < count; ++i) {
        const double x = dice.between(0, size.width);
        const double drift = dice.between(-40, 40);
        // The top can start 50 points above the frame and the length can reach 1.1 heights, so
        // some strokes run off the edges.
        const double top = dice.between(-50, size.height * 0.6);
        const double length = dice.between(size.height * 0.2, size.height * 1.1);
        const bool bright = dice.unit() < 0.6;
        context.setStrokeColor(bright ? Color::white(0.95, dice.between(0.35, 0.8))
                                      : Color::white(0.1, dice.between(0.3, 0.7)));
        context.setLineWidth(dice.between(0.6, 2.2));
        context.beginPath();
        context.moveTo({x, top});
        // The control points sit at a third and two thirds of both the drift and the length, so
        // the stroke bends evenly toward its end at x + drift.
        context.curveTo({x + drift * 0.3, top + length * 0.33}, {x + drift * 0.7, top + length * 0.66},
                        {x + drift, top + length});
        context.strokePath();
    }
    return context.makeImage();
}

// Specks of dust and short fibres, with a few scratches.
Image dust(uint64_t seed)
{
    const Size size{720, 540};
    BitmapContext context(size);
    Dice dice(seed);
    // Each speck is an ellipse 2r wide and 1.6r high, split about evenly between light and dark.
    for (int i = 0; i < 260; ++i) {
        const double radius = dice.between(0.5, 2.8);
        context.setFillColor(dice.unit() < 0.5 ? Color::white(0.92, dice.between(0.3, 0.85))
                                               : Color::white(0.08, dice.between(0.3, 0.85)));
        context.beginPath();
        context.addEllipseInRect({dice.between(0, size.width), dice.between(0, size.height), radius * 2, radius * 1.6});
        context.fillPath();
    }
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < 24; ++i) {
        const Point start{dice.between(0, size.width), dice.between(0, size.height)};
        context.setStrokeColor(Color::white(0.15, dice.between(0.3, 0.6)));
        context.setLineWidth(dice.between(0.5, 1.2));
        context.beginPath();
        context.moveTo(start);
        context.curveTo({start.x + dice.between(-12, 12), start.y + dice.between(-12, 12)},
                        {start.x + dice.between(-20, 20), start.y + dice.between(-20, 20)},
                        {start.x + dice.between(-25, 25), start.y + dice.between(-25, 25)});
        context.strokePath();
    }
    (void)context.drawImage(scratches(seed + 1000, 6), {0, 0, size.width, size.height});
    return context.makeImage();
}

// Strips of translucent adhesive tape across the frame, slightly turned, with torn, lighter edges.
Image tape(uint64_t seed)
{
    const Size size{720, 540};
    BitmapContext context(size);
    Dice dice(seed);
    // unit() * 3 lies in [0, 3) and truncates to 0, 1 or 2, so there are 1 to 3 strips.
    const int strips = 1 + int(dice.unit() * 3);
    for (int i = 0; i < strips; ++i) {
        context.saveState();
        context.translate(dice.between(0.2, 0.8) * size.width, dice.between(0.15, 0.85) * size.height);
        // About 30% of the strips get an extra 1.5708 radians, a quarter turn, and so run mostly
        // up and down instead of across.
        context.rotate(dice.between(-0.6, 0.6) + (dice.unit() < 0.3 ? 1.5708 : 0));
        // A strip can be up to 900 long, wider than the 720 frame, so it can cross the whole
        // frame.
        const double width = dice.between(420, 900);
        const double height = dice.between(50, 90);
        context.setFillColor(Color::rgba(0.93, 0.9, 0.78, dice.between(0.28, 0.45)));
        context.fillRect({-width / 2, -height / 2, width, height});
        context.setFillColor(Color::white(1, 0.35));
        // A small lighter notch every 7 points, set at random heights along one long edge.
        for (double x = -width / 2; x < width / 2; x += 7)
            context.fillRect({x, -height / 2 - dice.between(0, 3), dice.between(2, 6), 3});
        context.restoreState();
    }
    return context.makeImage();
}

// Opaque square glazed tiles with grout lines.
Image mosaicTiles()
{
    const Size size{640, 480};
    BitmapContext context(size, true);
    // The fixed seed keeps the tile shading the same on every run; the path this picture is
    // registered under is the tile set kernelTile gives the mosaic kernel.
    Dice dice(51);
    context.setFillColor(Color::white(0.55));
    context.fillRect({0, 0, size.width, size.height});
    // On a 32-point pitch, with a 30-point tile and 2 points of grout, the grid is 20 tiles across
    // and 15 down.
    for (double y = 0; y < size.height; y += 32) {
        for (double x = 0; x < size.width; x += 32) {
            const double level = dice.between(0.7, 0.95);
            fillGradient(context, {x, y, 30, 30}, Color::white(level), Color::white(level - 0.15), {x, y},
                         {x + 30, y + 30});
            context.setFillColor(Color::white(0.45));
            context.fillRect({x + 30, y, 2, 32});
            context.fillRect({x, y + 30, 32, 2});
        }
    }
    return context.makeImage();
}

// A dark slate with chalk smears.
Image blackBoard()
{
    const Size size{640, 480};
    BitmapContext context(size, true);
    Dice dice(31);
    context.drawLinearGradient({{0, Color::rgba(0.13, 0.16, 0.15)}, {1, Color::rgba(0.08, 0.1, 0.09)}}, {0, 0},
                               {size.width, size.height});
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < 40; ++i) {
        // Each smear is faint, so the chalk builds up only where strokes overlap; steps of up to
        // ±160 across but only ±40 down keep the strokes mostly horizontal.
        context.setStrokeColor(Color::white(0.85, dice.between(0.03, 0.09)));
        context.setLineWidth(dice.between(8, 30));
        context.beginPath();
        const Point start{dice.between(0, size.width), dice.between(0, size.height)};
        context.moveTo(start);
        context.lineTo({start.x + dice.between(-160, 160), start.y + dice.between(-40, 40)});
        context.strokePath();
    }
    return context.makeImage();
}

// A small landscape: sky, sun, hills, a lake and a tree, for thumbnails when no photo is at hand.
Image thumbnailPhoto()
{
    const Size size{480, 360};
    BitmapContext context(size, true);
    fillGradient(context, {0, 0, size.width, size.height}, Color::rgba(0.25, 0.45, 0.8), Color::rgba(0.85, 0.75, 0.6),
                 {0, 0}, {0, size.height * 0.6});
    context.setFillColor(Color::rgba(1, 0.9, 0.55));
    context.beginPath();
    context.addEllipseInRect({330, 60, 60, 60});
    context.fillPath();
    // Painted after the sky and sun, so the hills cover the lower sky.
    context.setFillColor(Color::rgba(0.25, 0.45, 0.25));
    context.beginPath();
    context.moveTo({0, 230});
    context.curveTo({120, 150}, {220, 250}, {480, 190});
    context.lineTo({480, 360});
    context.lineTo({0, 360});
    context.closePath();
    context.fillPath();
    // The lake covers the bottom 90 points of the hills.
    fillGradient(context, {0, 270, 480, 90}, Color::rgba(0.2, 0.4, 0.6), Color::rgba(0.1, 0.2, 0.35), {0, 270},
                 {0, 360});
    // The trunk is drawn before the crown, so the crown covers its top.
    context.setFillColor(Color::rgba(0.35, 0.25, 0.15));
    context.fillRect({90, 170, 12, 80});
    context.setFillColor(Color::rgba(0.15, 0.35, 0.15));
    context.beginPath();
    context.addEllipseInRect({60, 110, 72, 80});
    context.fillPath();
    return context.makeImage();
}

// A filter variant's corner button, which makes it the filter of the photos: an arrow into a picture, in a disc.
Image useFilterIcon()
{
    // Without the second argument the icon keeps a transparent ground around the disc.
    BitmapContext context({30, 30});
    context.setFillColor(Color::white(0.1, 0.8));
    context.beginPath();
    context.addEllipseInRect({1, 1, 28, 28});
    context.fillPath();
    context.setStrokeColor(Color::white(1));
    context.setLineWidth(2.5);
    context.setLineCap(LineCap::Round);
    context.setLineJoin(LineJoin::Round);
    context.beginPath();
    context.addRect({8, 14, 14, 9});
    // An arrow shaft from y = 6 down to 17, with its head at 17, points down into the rectangle,
    // whose top is at y = 14.
    context.moveTo({15, 6});
    context.lineTo({15, 17});
    context.moveTo({11.5, 13.5});
    context.lineTo({15, 17});
    context.lineTo({18.5, 13.5});
    context.strokePath();
    return context.makeImage();
}

std::string series(int set, int number, const char* extension)
{
    // For example, series(2, 3, "png") gives "FilterImages/s0002/i0003.png".
    char name[64];
    std::snprintf(name, sizeof name, "FilterImages/s%04d/i%04d.%s", set, number, extension);
    return name;
}

}

const std::vector<Picture>& filterPictures()
{
    // A function-local static is initialised on the first call only, so later calls return the
    // same list without rebuilding it.
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> list = {
            {"lookup.png", [] { return lookupTable([](Rgb c) { return c; }); }},
            {"lookup_soft_elegance_1.png", [] { return lookupTable(softEleganceFirst); }},
            {"lookup_soft_elegance_2.png", [] { return lookupTable(softEleganceSecond); }},
            {"lookup_warm.png", [] { return lookupTable(warm); }},
            {"lookup_faded.png", [] { return lookupTable(faded); }},
            {"FilterImages/s0005/i0001.jpg", mosaicTiles},
            {"FilterImages/s0003/i0001.jpg", blackBoard},
            {"dm.jpg", thumbnailPhoto},
            {"mv_lib.png", useFilterIcon},
        };
        // Scratch pictures 1 to 6 use seeds 101 to 106 and 13 to 28 strokes; dust pictures use
        // seeds 201 to 209 and tape pictures 401 to 409.
        for (int i = 1; i <= 6; ++i)
            list.push_back({series(1, i, "png"), [i] { return scratches(100 + uint64_t(i), 10 + i * 3); }});
        for (int i = 1; i <= 9; ++i)
            list.push_back({series(2, i, "png"), [i] { return dust(200 + uint64_t(i)); }});
        for (int i = 1; i <= 9; ++i)
            list.push_back({series(4, i, "png"), [i] { return tape(400 + uint64_t(i)); }});
        return list;
    }();
    return pictures;
}
