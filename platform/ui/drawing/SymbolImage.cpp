/*
 * Draws named symbols as vector line art. A table maps each name to a routine that strokes or
 * fills paths in a unit square, and several routines share small path helpers. lookup resolves a
 * name, falling back to the name without a ".fill" suffix. drawSymbol maps the unit square onto a
 * rectangle, with line settings scaled to match. systemSymbolImage renders into a square
 * white-on-clear bitmap and returns it as a template image, or a null image with a warning.
 */
#include "platform/ui/drawing/SymbolImage.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/app/Screen.h"

#include <cmath>
#include <functional>
#include <map>

namespace ui {

namespace {

// Each symbol is drawn in a unit square (0 to 1 both ways); the context is scaled to the symbol's size.
using Drawing = std::function<void(BitmapContext&)>;

// Each call begins its own path, so consecutive segments are stroked separately and never joined
// into one polyline.
void segment(BitmapContext& c, Point a, Point b)
{
    c.beginPath();
    c.moveTo(a);
    c.lineTo(b);
    c.strokePath();
}

// A closed six-point outline that is filled, not stroked, so it takes the fill colour and ignores
// the line width.
void bolt(BitmapContext& c)
{
    c.beginPath();
    c.moveTo({0.58, 0.05});
    c.lineTo({0.22, 0.56});
    c.lineTo({0.47, 0.56});
    c.lineTo({0.40, 0.95});
    c.lineTo({0.78, 0.42});
    c.lineTo({0.53, 0.42});
    c.closePath();
    c.fillPath();
}

// Fills a triangle whose point is at `tip`, facing along `angle` in radians. The two back corners
// lie `length` behind the tip at `angle` ± `spread`. With angle 0 and tip (0.74, 0.5), they land
// near (0.596, 0.570) and (0.596, 0.430).
void arrowHead(BitmapContext& c, Point tip, double angle)
{
    double spread = 0.45, length = 0.16;
    c.beginPath();
    c.moveTo(tip);
    c.lineTo({tip.x - std::cos(angle - spread) * length, tip.y - std::sin(angle - spread) * length});
    c.lineTo({tip.x - std::cos(angle + spread) * length, tip.y - std::sin(angle + spread) * length});
    c.closePath();
    c.fillPath();
}

// A circle inset 0.06 from every edge of the unit square; it is the shared base of the ".circle"
// symbols.
void ring(BitmapContext& c)
{
    c.beginPath();
    c.addEllipseInRect({0.06, 0.06, 0.88, 0.88});
    c.strokePath();
}

// A rounded-rectangle outline with an open four-point hump on its top edge. Both camera symbols
// draw it before adding their own details.
void cameraBody(BitmapContext& c)
{
    c.beginPath();
    c.addRoundedRect({0.08, 0.28, 0.84, 0.58}, 0.1);
    c.strokePath();
    c.beginPath();
    c.moveTo({0.34, 0.28});
    c.lineTo({0.40, 0.16});
    c.lineTo({0.60, 0.16});
    c.lineTo({0.66, 0.28});
    c.strokePath();
}

// The table is a function-local static built once on first use. lookup hands out pointers into it,
// and these stay valid for the rest of the program.
const std::map<std::string, Drawing>& drawings()
{
    static const std::map<std::string, Drawing> table = {
        {"plusminus",
         [](BitmapContext& c) {
             segment(c, {0.15, 0.3}, {0.55, 0.3});
             segment(c, {0.35, 0.1}, {0.35, 0.5});
             segment(c, {0.45, 0.78}, {0.85, 0.78});
             segment(c, {0.78, 0.1}, {0.22, 0.9});
         }},
        {"gearshape",
         [](BitmapContext& c) {
             // Eight teeth 45° apart, each a radial stroke from radius 0.3 to 0.44 about the
             // centre.
             for (int i = 0; i < 8; ++i) {
                 double a = M_PI / 4 * i;
                 segment(c, {0.5 + std::cos(a) * 0.3, 0.5 + std::sin(a) * 0.3},
                         {0.5 + std::cos(a) * 0.44, 0.5 + std::sin(a) * 0.44});
             }
             c.beginPath();
             c.addEllipseInRect({0.2, 0.2, 0.6, 0.6});
             c.strokePath();
             c.beginPath();
             c.addEllipseInRect({0.38, 0.38, 0.24, 0.24});
             c.strokePath();
         }},
        {"arrow.triangle.2.circlepath",
         [](BitmapContext& c) {
             c.beginPath();
             // Two arcs of 0.75π each, on opposite sides of the same circle. Each arrow head sits
             // at its arc's end angle, computed as centre + 0.34·(cos, sin) so that it meets the
             // stroke's end.
             c.addArc({0.5, 0.5}, 0.34, M_PI * 1.1, M_PI * 1.85, false);
             c.strokePath();
             arrowHead(c, {0.5 + 0.34 * std::cos(M_PI * 1.85), 0.5 + 0.34 * std::sin(M_PI * 1.85)}, M_PI * 0.35);
             c.beginPath();
             c.addArc({0.5, 0.5}, 0.34, M_PI * 0.1, M_PI * 0.85, false);
             c.strokePath();
             arrowHead(c, {0.5 + 0.34 * std::cos(M_PI * 0.85), 0.5 + 0.34 * std::sin(M_PI * 0.85)}, M_PI * 1.35);
         }},
        {"lock",
         [](BitmapContext& c) {
             c.beginPath();
             c.addRoundedRect({0.2, 0.45, 0.6, 0.45}, 0.08);
             c.strokePath();
             c.beginPath();
             // A half circle from π to 2π with radius 0.2, so its ends are at x 0.3 and 0.7. The
             // two short strokes below carry those ends down past the body's top edge at 0.45.
             c.addArc({0.5, 0.42}, 0.2, M_PI, 2 * M_PI, false);
             c.strokePath();
             segment(c, {0.3, 0.42}, {0.3, 0.46});
             segment(c, {0.7, 0.42}, {0.7, 0.46});
         }},
        {"lightspectrum.horizontal",
         [](BitmapContext& c) {
             // Five bars at x 0.14 to 0.86, 0.18 apart. Each has half-height 0.2 + 0.12·|2 − i|,
             // so the middle bar spans 0.3 to 0.7 and the outer bars span 0.06 to 0.94.
             for (int i = 0; i < 5; ++i) {
                 double x = 0.14 + 0.18 * i;
                 double h = 0.2 + 0.12 * std::abs(2 - i);
                 segment(c, {x, 0.5 - h}, {x, 0.5 + h});
             }
         }},
        {"bolt.fill", [](BitmapContext& c) { bolt(c); }},
        {"bolt.slash.fill",
         [](BitmapContext& c) {
             bolt(c);
             segment(c, {0.12, 0.12}, {0.88, 0.88});
         }},
        {"bolt.badge.automatic",
         [](BitmapContext& c) {
             // A filled dot in the lower-right corner, over the bolt.
             bolt(c);
             c.beginPath();
             c.addEllipseInRect({0.62, 0.62, 0.34, 0.34});
             c.fillPath();
         }},
        {"bolt.badge.checkmark",
         [](BitmapContext& c) {
             bolt(c);
             c.beginPath();
             c.moveTo({0.62, 0.8});
             c.lineTo({0.72, 0.9});
             c.lineTo({0.94, 0.66});
             c.strokePath();
         }},
        // The review screen's and the photo browser's bar symbols: a ring with a sign inside.
        {"circle", [](BitmapContext& c) { ring(c); }},
        {"checkmark.circle",
         [](BitmapContext& c) {
             ring(c);
             segment(c, {0.3, 0.52}, {0.45, 0.67});
             segment(c, {0.45, 0.67}, {0.72, 0.36});
         }},
        {"eye.circle",
         [](BitmapContext& c) {
             ring(c);
             c.beginPath();
             c.addEllipseInRect({0.24, 0.38, 0.52, 0.24});
             c.strokePath();
             c.beginPath();
             c.addEllipseInRect({0.43, 0.43, 0.14, 0.14});
             c.fillPath();
         }},
        {"trash.circle",
         [](BitmapContext& c) {
             ring(c);
             segment(c, {0.3, 0.32}, {0.7, 0.32});
             segment(c, {0.34, 0.32}, {0.38, 0.72});
             segment(c, {0.38, 0.72}, {0.62, 0.72});
             segment(c, {0.62, 0.72}, {0.66, 0.32});
             segment(c, {0.44, 0.26}, {0.56, 0.26});
         }},
        {"square.and.arrow.up.circle",
         [](BitmapContext& c) {
             ring(c);
             segment(c, {0.5, 0.25}, {0.5, 0.58});
             arrowHead(c, {0.5, 0.25}, -M_PI / 2);
             segment(c, {0.35, 0.48}, {0.35, 0.72});
             segment(c, {0.35, 0.72}, {0.65, 0.72});
             segment(c, {0.65, 0.72}, {0.65, 0.48});
         }},
        {"photo.badge.arrow.down",
         [](BitmapContext& c) {
             c.beginPath();
             c.addRoundedRect({0.1, 0.22, 0.62, 0.5}, 0.06);
             c.strokePath();
             segment(c, {0.16, 0.64}, {0.34, 0.44});
             segment(c, {0.34, 0.44}, {0.5, 0.62});
             segment(c, {0.8, 0.45}, {0.8, 0.85});
             arrowHead(c, {0.8, 0.88}, M_PI / 2);
         }},
        {"arrowshape.backward.circle",
         [](BitmapContext& c) {
             ring(c);
             segment(c, {0.28, 0.5}, {0.72, 0.5});
             arrowHead(c, {0.26, 0.5}, M_PI);
         }},
        {"arrowshape.forward.circle",
         [](BitmapContext& c) {
             ring(c);
             segment(c, {0.28, 0.5}, {0.72, 0.5});
             arrowHead(c, {0.74, 0.5}, 0);
         }},
        {"camera.filters",
         [](BitmapContext& c) {
             // Three overlapping circles, each 0.5 across, stroked one by one.
             for (Rect r : {Rect{0.1, 0.12, 0.5, 0.5}, Rect{0.4, 0.12, 0.5, 0.5}, Rect{0.25, 0.4, 0.5, 0.5}}) {
                 c.beginPath();
                 c.addEllipseInRect(r);
                 c.strokePath();
             }
         }},
        {"camera.aperture",
         [](BitmapContext& c) {
             c.beginPath();
             c.addEllipseInRect({0.1, 0.1, 0.8, 0.8});
             c.strokePath();
             // Six strokes, each from a point at radius 0.4 and angle a to a point at radius 0.2
             // turned 2.1 radians further.
             for (int i = 0; i < 6; ++i) {
                 double a = M_PI / 3 * i;
                 segment(c, {0.5 + std::cos(a) * 0.4, 0.5 + std::sin(a) * 0.4},
                         {0.5 + std::cos(a + 2.1) * 0.2, 0.5 + std::sin(a + 2.1) * 0.2});
             }
         }},
        {"camera",
         [](BitmapContext& c) {
             cameraBody(c);
             c.beginPath();
             c.addEllipseInRect({0.36, 0.42, 0.28, 0.28});
             c.strokePath();
         }},
        {"arrow.triangle.2.circlepath.camera",
         [](BitmapContext& c) {
             cameraBody(c);
             c.beginPath();
             // An arc from −0.9π to 0.4π about the lens centre. The arrow head is placed at the
             // arc's end point.
             c.addArc({0.5, 0.57}, 0.16, -M_PI * 0.9, M_PI * 0.4, false);
             c.strokePath();
             arrowHead(c, {0.5 + 0.16 * std::cos(M_PI * 0.4), 0.57 + 0.16 * std::sin(M_PI * 0.4)}, M_PI * 0.9);
         }},
    };
    return table;
}

// The drawing for a name, and whether the name asked for the heavier ".fill" variant.
std::pair<const Drawing*, bool> lookup(const std::string& name)
{
    // An exact match is tried first, so an entry that itself ends in ".fill", such as "bolt.fill",
    // is found as is and reports false.
    auto& table = drawings();
    if (auto it = table.find(name); it != table.end())
        return {&it->second, false};
    // Otherwise the suffix is stripped: "gearshape.fill" finds "gearshape" and reports true. The
    // length check keeps a bare ".fill" from being stripped.
    if (name.size() > 5 && name.ends_with(".fill"))
        if (auto it = table.find(name.substr(0, name.size() - 5)); it != table.end())
            return {&it->second, true};
    return {nullptr, false};
}

}

// Nothing is drawn, and false is returned, for an unknown name or an empty rectangle.
bool drawSymbol(BitmapContext& context, const std::string& name, const Rect& rect, double lineWidth)
{
    auto [drawing, filled] = lookup(name);
    if (!drawing || rect.isEmpty())
        return false;
    // The transform and line settings below are undone by restoreState, so the caller's context is
    // unchanged afterwards.
    context.saveState();
    // Translate then scale, so unit point (u, v) lands at (x + u·w, y + v·h).
    context.translate(rect.x(), rect.y());
    context.scaleBy(rect.width(), rect.height());
    // A ".fill" variant of line art is drawn heavier.
    context.setLineWidth(lineWidth * (filled ? 2 : 1) / rect.width());
    context.setLineCap(LineCap::Round);
    context.setLineJoin(LineJoin::Round);
    (*drawing)(context);
    context.restoreState();
    return true;
}

// Renders on a square canvas 1.2 times the point size, rounded up; for example, 17 points gives
// 21. The line width is pointSize/12 with a floor of 1.2, so 17 gives about 1.42 and 12 or less
// gives 1.2.
Image systemSymbolImage(const std::string& name, double pointSize)
{
    double side = std::ceil(pointSize * 1.2);
    BitmapContext context({side, side}, false, Screen::main().scale());
    // White stroke and fill, so that only the coverage of the template image carries the shape and
    // a view's tint supplies the colour.
    context.setStrokeColor(Color::white(1));
    context.setFillColor(Color::white(1));
    // A non-positive point size fails here, as an unknown name does.
    if (pointSize <= 0 || !drawSymbol(context, name, {0, 0, side, side}, std::max(1.2, pointSize / 12))) {
        zlog::warning("no symbol picture \"", name, "\"");
        return {};
    }
    return context.makeImage().asTemplate();
}

}
