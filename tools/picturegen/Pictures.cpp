/*
 * Builds the application's code-drawn pictures as a list of file names, each paired with a
 * function that draws the picture on demand. Small helpers prepare a BitmapContext for a kind of
 * picture (white line art on a clear ground, a gradient panel, a capture point box, a toolkit
 * symbol) and pass it to the drawing code for that picture, which places every coordinate for the
 * picture's size in points. drawnPictures lists the fixed set, and applicationPictures adds one
 * self-timer number for each second from 1 to maxCountDownSeconds. The whole list is built once,
 * on the first call, and no pixels are drawn until a caller invokes an entry's draw function.
 */
#include "tools/picturegen/Pictures.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/SymbolImage.h"

#include <algorithm>
#include <cmath>

namespace {

// A rounded panel with a vertical gradient, a soft top sheen and a light rim, drawn into `frame`.
void drawPanel(BitmapContext& context, Rect frame, double radius, Color top, Color bottom, Color rim, double rimWidth)
{
    // The rim stroke is centred on the body's edge, so insetting by half its width keeps the whole
    // stroke inside the frame. For example, a rim 2 wide on a 64-point frame puts the body edge at
    // 1..63, and the stroke then covers 0..2 and 62..64.
    Rect body = frame.insetBy(rimWidth / 2, rimWidth / 2);
    // The clip is pushed inside a saved state so that restoreState removes it again before the rim
    // is stroked. Without that, the clip would cut away the outer half of the rim.
    context.saveState();
    context.beginPath();
    context.addRoundedRect(body, radius);
    context.clip();
    context.drawLinearGradient({{0, top}, {1, bottom}}, {0, frame.y()}, {0, frame.maxY()});
    // The sheen fades from white at 0.18 to 0.04 over the top half. The two stops at 0.5 make a
    // hard edge, so the lower half gets no sheen at all.
    context.drawLinearGradient({{0, Color::white(1, 0.18)}, {0.5, Color::white(1, 0.04)}, {0.5, Color::clear()}},
                               {0, frame.y()}, {0, frame.maxY()});
    context.restoreState();
    context.setStrokeColor(rim);
    context.setLineWidth(rimWidth);
    context.beginPath();
    context.addRoundedRect(body, radius);
    context.strokePath();
}

Image panel(Size size, double radius, Color top, Color bottom, Color rim, double rimWidth)
{
    BitmapContext context(size);
    drawPanel(context, {0, 0, size.width, size.height}, radius, top, bottom, rim, rimWidth);
    return context.makeImage();
}

// White line art on a clear ground.
Image icon(Size size, double lineWidth, const std::function<void(BitmapContext&)>& draw)
{
    BitmapContext context(size);
    context.setStrokeColor(Color::white(1));
    context.setFillColor(Color::white(1));
    context.setLineWidth(lineWidth);
    context.setLineCap(LineCap::Round);
    draw(context);
    return context.makeImage();
}

// One of the toolkit's symbols, white, centred in a picture of `size`.
Image symbol(Size size, const char* name)
{
    return icon(size, 2, [&](BitmapContext& c) {
        // The symbol is drawn in a square of the shorter side, centred on the longer axis. For 40
        // x 28 the square is 28 wide and starts at x = 6, y = 0.
        double side = std::min(size.width, size.height);
        ui::drawSymbol(c, name, {(size.width - side) / 2, (size.height - side) / 2, side, side}, 2);
    });
}

// A share-sheet activity's picture: a symbol in dark line art, as the sheet shows its entries on a light ground.
Image activityPicture(Size size, const char* name)
{
    // The context is set up here instead of through icon, because icon fixes white ink and these
    // entries need dark ink (grey 0.15).
    BitmapContext context(size);
    context.setStrokeColor(Color::white(0.15));
    context.setFillColor(Color::white(0.15));
    context.setLineWidth(2);
    context.setLineCap(LineCap::Round);
    ui::drawSymbol(context, name, {0, 0, size.width, size.height}, 2);
    return context.makeImage();
}

// The self-timer's seconds left: a large white number on a dark disc, readable over any scene.
Image countDown(int seconds)
{
    return icon({120, 120}, 4, [seconds](BitmapContext& c) {
        // The disc is translucent black, so the white number stays readable over bright scenes.
        // The 112-point disc sits 4 in from each edge, and its stroke, 4 wide, reaches to 2.
        c.setFillColor(Color::white(0, 0.45));
        c.beginPath();
        c.addEllipseInRect({4, 4, 112, 112});
        c.fillPath();
        c.beginPath();
        c.addEllipseInRect({4, 4, 112, 112});
        c.strokePath();
        c.drawText(std::to_string(seconds), {0, 24, 120, 72}, Font::boldSystemFont(60), Color::white(1),
                   TextAlignment::Center);
    });
}

void whiteBalanceLock(BitmapContext& c, bool locked)
{
    c.drawText("WB", {0, 2, 44, 16}, Font::boldSystemFont(13), Color::white(1), TextAlignment::Center);
    c.beginPath();
    c.addRoundedRect({13, 27, 18, 13}, 2);
    c.fillPath();
    // The shackle: closed over the body, or swung up and open on its right.
    c.beginPath();
    // When unlocked, the shackle rises by 4 and its right leg is left out, so it stands open. The
    // arc has radius 5 around x = 22, so its ends fall at x = 17 and x = 27, directly above the
    // body's sides (13..31).
    const double lift = locked ? 0 : 4;
    c.moveTo({17, 27});
    c.lineTo({17, 24 - lift});
    c.addArc({22, 24 - lift}, 5, M_PI, 0, false);
    if (locked)
        c.lineTo({27, 27});
    c.strokePath();
}

void line(BitmapContext& c, Point a, Point b)
{
    c.beginPath();
    c.moveTo(a);
    c.lineTo(b);
    c.strokePath();
}

// An arrow head pointing left (-1) or right (1) in a 44-point square.
void chevron(BitmapContext& c, int direction)
{
    // Any negative direction gives a tip at x = 15 with the back at 27, an arrow pointing left.
    // Zero or any positive value gives a tip at 29 with the back at 17.
    const double tip = direction < 0 ? 15 : 29, back = direction < 0 ? 27 : 17;
    line(c, {back, 12}, {tip, 22});
    line(c, {tip, 22}, {back, 32});
}

// A circle in a 30-point square, filled blue with a check when marked.
void ring(BitmapContext& c, bool marked)
{
    // The circle is filled and then stroked, each from its own path. The unmarked fill is 30%
    // black, so the white outline stays visible on light scenes.
    c.setFillColor(marked ? Color::rgba(0.16, 0.49, 0.96) : Color::white(0, 0.3));
    c.beginPath();
    c.addEllipseInRect({3, 3, 24, 24});
    c.fillPath();
    c.beginPath();
    c.addEllipseInRect({3, 3, 24, 24});
    c.strokePath();
    if (!marked)
        return;
    line(c, {9, 15}, {13, 19});
    line(c, {13, 19}, {21, 11});
}

// Three stacked frames in a 48-point square, the front one checked when every frame is marked.
void stack(BitmapContext& c, bool marked)
{
    // The back two frames are only outlined. The front frame is filled so that it covers their
    // lines where they overlap, and each frame is offset by 4 points from the next.
    c.strokeRect({16, 8, 24, 24});
    c.strokeRect({12, 12, 24, 24});
    c.setFillColor(marked ? Color::rgba(0.16, 0.49, 0.96) : Color::white(0, 0.6));
    c.fillRect({8, 16, 24, 24});
    c.strokeRect({8, 16, 24, 24});
    if (!marked)
        return;
    line(c, {13, 28}, {18, 33});
    line(c, {18, 33}, {27, 22});
}

// A point box of the capture screen's preview: corner brackets in the control's colour around its mark, a
// close cross over the top-left corner and a lock at the bottom-right, solid when locked.
Image pointBox(Color colour, bool locked, const std::function<void(BitmapContext&)>& mark)
{
    // The marks (sunMark, focusMark, whiteBalanceMark) are centred on 37.5, half of this side, so
    // they must change with it.
    const double side = 75;
    return icon({side, side}, locked ? 3 : 2, [&](BitmapContext& c) {
        c.setStrokeColor(colour);
        c.setFillColor(colour);
        // An unlocked box gets a dashed frame (6 on, 4 off) with a 2-point line. A locked box gets
        // a solid frame with a 3-point line.
        if (!locked)
            c.setLineDash(0, {6, 4});
        c.strokeRect({8, 8, side - 16, side - 16});
        // The dash is cleared before the mark is drawn, so the mark is always solid.
        c.setLineDash(0, {});
        mark(c);
        // The close cross spans 3..11 at the top-left corner, in white, whatever the control's
        // colour.
        c.setStrokeColor(Color::white(1, 0.9));
        c.setLineWidth(2);
        line(c, {3, 3}, {11, 11});
        line(c, {11, 3}, {3, 11});
        c.setStrokeColor(locked ? colour : Color::white(1, 0.7));
        c.setFillColor(locked ? colour : Color::white(1, 0.7));
        // The lock fills 53..71, 4 in from the bottom-right corner. It is drawn in the control's
        // colour when locked and in dim white when unlocked.
        ui::drawSymbol(c, "lock", {side - 22, side - 22, 18, 18}, locked ? 2 : 1.5);
    });
}

void sunMark(BitmapContext& c)
{
    c.beginPath();
    c.addEllipseInRect({30, 30, 15, 15});
    c.strokePath();
    // Eight rays, 45 degrees apart, run from radius 11 to radius 15 around the circle (radius
    // 7.5), which leaves a gap of 3.5 between the circle and each ray.
    for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * 3.14159265358979 / 4;
        line(c, {37.5 + 11 * std::cos(angle), 37.5 + 11 * std::sin(angle)},
             {37.5 + 15 * std::cos(angle), 37.5 + 15 * std::sin(angle)});
    }
}

void focusMark(BitmapContext& c)
{
    // Four ticks point at the centre and leave a gap from 33 to 42. A 3 x 3 dot fills 36..39 at
    // the centre.
    line(c, {37.5, 26}, {37.5, 33});
    line(c, {37.5, 42}, {37.5, 49});
    line(c, {26, 37.5}, {33, 37.5});
    line(c, {42, 37.5}, {49, 37.5});
    c.fillRect({36, 36, 3, 3});
}

void whiteBalanceMark(BitmapContext& c)
{
    c.beginPath();
    c.addEllipseInRect({27, 27, 21, 21});
    c.strokePath();
    c.beginPath();
    c.moveTo({37.5, 27});
    c.lineTo({37.5, 48});
    c.strokePath();
    // The bar fills only the left half of the circle, from x = 27 to the centre line at 37.5.
    c.fillRect({27, 36, 10.5, 3});
}

}

// n x n small squares: the picker's thumb-size button.
Image thumbGrid(int n)
{
    return icon({44, 44}, 1, [n](BitmapContext& c) {
        // The squares share a 24-point block starting at (10, 10). For n = 3, each cell is 8 wide
        // and each square 6, at x = 10, 18 and 26. For n = 1, the single square takes the whole
        // block with no gap.
        double side = 24.0 / n, gap = n > 1 ? 2 : 0;
        for (int row = 0; row < n; ++row)
            for (int column = 0; column < n; ++column)
                c.fillRect({10 + column * side, 10 + row * side, side - gap, side - gap});
    });
}

namespace {

// The longest self-timer.
// The start/stop button while a run records: a red square in a white ring; pressed, both dimmer.
Image stopButton(double side, bool active)
{
    // The line width is a fourteenth of the side, so for 70 it is 5. The ring is inset by 5 with a
    // diameter of 60, and its stroke reaches to 2.5 from the edge.
    return icon({side, side}, side / 14, [side, active](BitmapContext& c) {
        // When active, both the ring and the square are drawn at 0.6 alpha.
        const double alpha = active ? 0.6 : 1;
        c.setStrokeColor(Color::white(1, alpha));
        c.beginPath();
        c.addEllipseInRect({side / 14, side / 14, side * 12 / 14, side * 12 / 14});
        c.strokePath();
        c.setFillColor(Color::rgba(0.9, 0.12, 0.1, alpha));
        c.beginPath();
        // The square is 0.36 of the side and starts at 0.32, so it is centred (0.32 + 0.18 = 0.5).
        // For 70 it is 25.2 wide at 22.4.
        c.addRoundedRect({side * 0.32, side * 0.32, side * 0.36, side * 0.36}, side * 0.06);
        c.fillPath();
    });
}

// applicationPictures adds one countdown picture for each second from 1 up to and including this
// value.
constexpr int maxCountDownSeconds = 30;

// "012-countdown-0<n>.png" up to 9 seconds, "012-countdown-<n>.png" above.
// A white ring with a play triangle or an "i" inside.
void learnMoreMark(BitmapContext& c, Rect box, bool play)
{
    // The line width is set here, so the button's context needs no width of its own. The circle is
    // inset by 1 so that its 2-wide stroke stays inside the box.
    c.setLineWidth(2);
    c.beginPath();
    c.addEllipseInRect(box.insetBy(1, 1));
    c.strokePath();
    const Point centre{box.midX(), box.midY()};
    const double r = box.width() / 2;
    if (play) {
        c.beginPath();
        // The triangle runs from 0.3 r behind the centre to 0.5 r ahead of it, with a height of
        // 0.9 r.
        c.moveTo({centre.x - r * 0.3, centre.y - r * 0.45});
        c.lineTo({centre.x + r * 0.5, centre.y});
        c.lineTo({centre.x - r * 0.3, centre.y + r * 0.45});
        c.closePath();
        c.fillPath();
    } else {
        // The stem starts 0.1 r from the centre and is 0.6 r long. The 4-point dot sits at the
        // centre minus 0.5 r on y.
        c.fillRect({centre.x - 1.5, centre.y - r * 0.1, 3, r * 0.6});
        c.beginPath();
        c.addEllipseInRect({centre.x - 2, centre.y - r * 0.5, 4, 4});
        c.fillPath();
    }
}

// One of the More screen's "Learn More" buttons: a rounded panel with its mark above its word.
Image learnMoreButton(Size size, bool play, const char* word, bool active)
{
    // The active state uses darker colours: its top colour is the inactive state's bottom colour.
    const Color top = active ? Color::rgba(0.11, 0.32, 0.76) : Color::rgba(0.36, 0.58, 0.96);
    const Color bottom = active ? Color::rgba(0.05, 0.18, 0.50) : Color::rgba(0.11, 0.32, 0.76);
    BitmapContext context(size);
    drawPanel(context, {0, 0, size.width, size.height}, 10, top, bottom, Color::white(1, 0.6), 1.5);
    // The mark gets a square of the height minus 26 and begins 5 from the top. For 53 that is 27
    // (5..32), with the word at 34..50. For 76 the square is 50.
    const double side = size.height - 26;
    context.setStrokeColor(Color::white(1));
    context.setFillColor(Color::white(1));
    learnMoreMark(context, {(size.width - side) / 2, 5, side, side}, play);
    context.drawText(word, {0, size.height - 19, size.width, 16}, Font::boldSystemFont(12), Color::white(1),
                     TextAlignment::Center);
    return context.makeImage();
}

// The promotion dialog's artwork at twice its points: a card whose three lower bands are where the dialog's
// invisible buttons lie (48 points high, 2 apart, the lowest 10 above the foot).
Image promotionCard()
{
    const Size size{640, 960};
    BitmapContext context(size);
    drawPanel(context, {0, 0, size.width, size.height}, 36, Color::rgba(0.16, 0.20, 0.32),
              Color::rgba(0.04, 0.05, 0.10), Color::white(1, 0.8), 4);
    context.drawText("Clipora", {0, 120, size.width, 90}, Font::boldSystemFont(76), Color::white(1),
                     TextAlignment::Center);
    context.drawText("Turn your bursts into videos", {0, 240, size.width, 50}, Font::systemFont(34),
                     Color::white(1, 0.85), TextAlignment::Center);
    const std::pair<const char*, Color> bands[] = {{"Get it now", Color::rgba(0.20, 0.62, 0.30)},
                                                   {"Remind me later", Color::rgba(0.30, 0.34, 0.44)},
                                                   {"No, thanks", Color::rgba(0.30, 0.34, 0.44)}};
    for (int i = 0; i < 3; ++i) {
        // Band i starts at 644 + 100 i pixels and is 92 high, so the bands lie at 644, 744 and
        // 844, with 8 between them and 24 below the last one.
        const Rect band{40, 960 - 316.0 + i * 100, 560, 92};
        drawPanel(context, band, 20, bands[i].second, bands[i].second, Color::white(1, 0.5), 2);
        context.drawText(bands[i].first, {band.x(), band.y() + 24, band.width(), 46}, Font::boldSystemFont(36),
                         Color::white(1), TextAlignment::Center);
    }
    return context.makeImage();
}

std::string countDownFileName(int seconds)
{
    // applicationPictures passes only 1 to 30, so every name gets two digits. For example, 5 gives
    // "012-countdown-05.png" and 12 gives "012-countdown-12.png".
    return (seconds <= 9 ? "012-countdown-0" : "012-countdown-") + std::to_string(seconds) + ".png";
}

std::vector<Picture> drawnPictures()
{
    // Each entry holds a lambda rather than an image, so nothing is drawn when the list is built,
    // only when its draw function is called.
    return {
        {"AlertPanelBackground2.png",
         [] {
             return panel({64, 64}, 12, Color::rgba(0.20, 0.25, 0.36, 0.96), Color::rgba(0.05, 0.07, 0.13, 0.96),
                          Color::white(1, 0.75), 2);
         }},
        {"AlertPanelButtonBackground.png",
         [] {
             return panel({40, 44}, 8, Color::rgba(0.33, 0.36, 0.44), Color::rgba(0.14, 0.16, 0.22),
                          Color::white(1, 0.35), 1);
         }},
        {"AlertPanelCancelButtonBackground.png",
         [] {
             return panel({40, 44}, 8, Color::rgba(0.36, 0.58, 0.96), Color::rgba(0.11, 0.32, 0.76),
                          Color::white(1, 0.5), 1);
         }},
        {"AlertPanelButtonBackground_Highlighted.png",
         [] {
             return panel({40, 44}, 8, Color::rgba(0.62, 0.66, 0.74), Color::rgba(0.38, 0.42, 0.50),
                          Color::white(1, 0.6), 1);
         }},
        {"plus_wide_icon.png",
         [] {
             return icon({40, 24}, 3, [](BitmapContext& c) {
                 line(c, {12, 12}, {28, 12});
                 line(c, {20, 4}, {20, 20});
             });
         }},
        {"x_icon.png",
         [] {
             return icon({24, 24}, 3, [](BitmapContext& c) {
                 line(c, {5, 5}, {19, 19});
                 line(c, {19, 5}, {5, 19});
             });
         }},
        // The Settings screen's Support rows: an envelope for the mail to the maker, a star for the store review.
        {"EmailComments.png",
         [] {
             // The envelope's body spans 12..48 by 18..43. Its flap is a V from just inside the
             // top corners down to (30, 33), with round joins so the point is rounded.
             BitmapContext c({60, 60});
             drawPanel(c, {0, 0, 60, 60}, 12, Color::rgba(0.36, 0.62, 0.98), Color::rgba(0.10, 0.40, 0.86),
                       Color::white(1, 0.4), 1);
             c.setStrokeColor(Color::white(1));
             c.setLineWidth(3);
             c.setLineJoin(LineJoin::Round);
             c.beginPath();
             c.addRoundedRect({12, 18, 36, 25}, 3);
             c.strokePath();
             c.beginPath();
             c.moveTo({13, 20});
             c.lineTo({30, 33});
             c.lineTo({47, 20});
             c.strokePath();
             return c.makeImage();
         }},
        {"Review.png",
         [] {
             BitmapContext c({60, 60});
             drawPanel(c, {0, 0, 60, 60}, 12, Color::rgba(1, 0.74, 0.25), Color::rgba(0.96, 0.52, 0.08),
                       Color::white(1, 0.4), 1);
             c.setFillColor(Color::white(1));
             c.beginPath();
             // The ten vertices alternate between radius 20 and radius 9, 36 degrees apart,
             // starting straight up at -90 degrees. The centre sits at y = 32, just below the
             // middle of the 60-point square.
             for (int i = 0; i < 10; ++i) {
                 const double radius = i % 2 ? 9 : 20;
                 const double angle = -M_PI / 2 + i * M_PI / 5;
                 const Point p{30 + radius * std::cos(angle), 32 + radius * std::sin(angle)};
                 // The first vertex starts the path, and each later vertex extends it.
                 i ? c.lineTo(p) : c.moveTo(p);
             }
             c.closePath();
             c.fillPath();
             return c.makeImage();
         }},
        // The capture screen's point boxes, the size of their lock corner and the tap crosshair.
        {"019-exposure-unlocked.png", [] { return pointBox(Color::rgba(1, 0.8, 0), false, sunMark); }},
        {"019-exposure-locked.png", [] { return pointBox(Color::rgba(1, 0.8, 0), true, sunMark); }},
        {"020-focus-unlocked.png", [] { return pointBox(Color::rgba(0.3, 0.9, 0.4), false, focusMark); }},
        {"020-focus-locked.png", [] { return pointBox(Color::rgba(0.3, 0.9, 0.4), true, focusMark); }},
        {"032-white-balance-unlocked.png", [] { return pointBox(Color::rgba(0.4, 0.75, 1), false, whiteBalanceMark); }},
        {"032-white-balance-locked.png", [] { return pointBox(Color::rgba(0.4, 0.75, 1), true, whiteBalanceMark); }},
        {"153-unlocked.png",
         [] {
             return icon({22, 22}, 1.5, [](BitmapContext& c) { ui::drawSymbol(c, "lock", {2, 2, 18, 18}, 1.5); });
         }},
        {"293-one-tap-focus-exposure.png",
         [] {
             return icon({80, 80}, 2, [](BitmapContext& c) {
                 c.setStrokeColor(Color::rgba(1, 0.8, 0));
                 // The square's edges have ticks 8 long at their midpoints (40), pointing inward.
                 c.strokeRect({6, 6, 68, 68});
                 line(c, {40, 6}, {40, 14});
                 line(c, {40, 66}, {40, 74});
                 line(c, {6, 40}, {14, 40});
                 line(c, {66, 40}, {74, 40});
             });
         }},
        // The share sheet's own activities, on a phone and on a pad.
        {"savetorolliphone.png",
         [] {
             return activityPicture({28, 28}, "photo.badge.arrow.down");
         }},
        {"savetorollipad.png",
         [] {
             return activityPicture({40, 40}, "photo.badge.arrow.down");
         }},
        {"iPhoneShare.png",
         [] {
             return activityPicture({28, 28}, "camera.filters");
         }},
        {"iPadShare.png",
         [] {
             return activityPicture({40, 40}, "camera.filters");
         }},
        {"camera_icon.png",
         [] {
             return symbol({40, 28}, "camera");
         }},
        {"front_cam_icon.png",
         [] {
             return symbol({40, 28}, "arrow.triangle.2.circlepath.camera");
         }},
        {"setting_icon.png",
         [] {
             return symbol({28, 28}, "gearshape");
         }},
        {"003-01-flash-off.png",
         [] {
             return symbol({28, 28}, "bolt.slash.fill");
         }},
        // The pickers: back, the thumb sizes, selecting, play, the badge and the strip's close.
        {"Back.png",
         [] {
             return icon({44, 44}, 3, [](BitmapContext& c) {
                 line(c, {26, 12}, {16, 22});
                 line(c, {16, 22}, {26, 32});
             });
         }},
        // The review's dice: a new set of random filter variants.
        {"dice.png",
         [] {
             return icon({44, 44}, 2.5, [](BitmapContext& c) {
                 c.beginPath();
                 c.addRoundedRect({11, 11, 22, 22}, 5);
                 c.strokePath();
                 // The five pips are the four corners and the centre, 5 apart on the 22-point
                 // face.
                 for (Point pip : {Point{17, 17}, Point{27, 17}, Point{22, 22}, Point{17, 27}, Point{27, 27}}) {
                     c.beginPath();
                     c.addEllipseInRect({pip.x - 2, pip.y - 2, 4, 4});
                     c.fillPath();
                 }
             });
         }},
        {"Tiny-Thumbs.png", [] { return thumbGrid(3); }},
        {"Med-Thumbs.png", [] { return thumbGrid(2); }},
        {"Big-Thumbs.png", [] { return thumbGrid(1); }},
        {"sel_edit_pr.png",
         [] {
             return icon({44, 44}, 3, [](BitmapContext& c) {
                 line(c, {12, 23}, {19, 30});
                 line(c, {19, 30}, {32, 14});
             });
         }},
        {"play.png",
         [] {
             return icon({50, 50}, 2, [](BitmapContext& c) {
                 c.setFillColor(Color::white(0, 0.45));
                 c.beginPath();
                 // The 48-point disc is filled dark, and the white triangle spans 19..37 across
                 // its centre.
                 c.addEllipseInRect({1, 1, 48, 48});
                 c.fillPath();
                 c.strokePath();
                 c.setFillColor(Color::white(1));
                 c.beginPath();
                 c.moveTo({19, 14});
                 c.lineTo({37, 25});
                 c.lineTo({19, 36});
                 c.closePath();
                 c.fillPath();
             });
         }},
        {"round_check.png",
         [] {
             return icon({40, 40}, 2.5, [](BitmapContext& c) {
                 c.setFillColor(Color::rgba(0.16, 0.47, 0.96));
                 c.beginPath();
                 c.addEllipseInRect({6, 6, 28, 28});
                 c.fillPath();
                 c.beginPath();
                 c.addEllipseInRect({6, 6, 28, 28});
                 c.strokePath();
                 line(c, {13, 20}, {18, 25});
                 line(c, {18, 25}, {27, 15});
             });
         }},
        {"round_empty.png",
         [] {
             return icon({40, 40}, 2, [](BitmapContext& c) {
                 c.setFillColor(Color::white(0, 0.25));
                 c.beginPath();
                 c.addEllipseInRect({6, 6, 28, 28});
                 c.fillPath();
                 c.beginPath();
                 c.addEllipseInRect({6, 6, 28, 28});
                 c.strokePath();
             });
         }},
        // The capture screen's More button: three dots in a ring.
        {"more_icon.png",
         [] {
             return icon({44, 44}, 2, [](BitmapContext& c) {
                 c.setFillColor(Color::white(0, 0.3));
                 c.beginPath();
                 c.addEllipseInRect({7, 7, 30, 30});
                 c.fillPath();
                 c.beginPath();
                 c.addEllipseInRect({7, 7, 30, 30});
                 c.strokePath();
                 c.setFillColor(Color::white(1));
                 // The dots sit 7.5 apart and centre on 22, half of the 44-point square.
                 for (double x : {14.5, 22.0, 29.5}) {
                     c.beginPath();
                     c.addEllipseInRect({x - 2.25, 19.75, 4.5, 4.5});
                     c.fillPath();
                 }
             });
         }},
        // The More screen's "Learn More" buttons and the promotion dialog's card.
        {"031-watch-video.png",
         [] {
             return learnMoreButton({100, 53}, true, "WATCH", false);
         }},
        {"031-watch-video-active.png",
         [] {
             return learnMoreButton({100, 53}, true, "WATCH", true);
         }},
        {"030-learn-more.png",
         [] {
             return learnMoreButton({100, 76}, false, "LEARN MORE", false);
         }},
        {"030-learn-more-active.png",
         [] {
             return learnMoreButton({100, 76}, false, "LEARN MORE", true);
         }},
        {"promoim.png", promotionCard},
        {"314-close-window.png",
         [] {
             return icon({44, 44}, 3, [](BitmapContext& c) {
                 line(c, {14, 14}, {30, 30});
                 line(c, {30, 14}, {14, 30});
             });
         }},
        // The Turbo preview's bar and mark pictures.
        {"UIBarButtonItemArrowLeft.png",
         [] {
             return icon({44, 44}, 3, [](BitmapContext& c) { chevron(c, -1); });
         }},
        {"UIBarButtonItemArrowRight.png",
         [] {
             return icon({44, 44}, 3, [](BitmapContext& c) { chevron(c, 1); });
         }},
        {"round_empty_btn.png",
         [] {
             return icon({30, 30}, 2, [](BitmapContext& c) { ring(c, false); });
         }},
        {"round_check_btn.png",
         [] {
             return icon({30, 30}, 2, [](BitmapContext& c) { ring(c, true); });
         }},
        {"select_all_empty.png",
         [] {
             return icon({48, 48}, 2, [](BitmapContext& c) { stack(c, false); });
         }},
        {"select_all.png",
         [] {
             return icon({48, 48}, 2, [](BitmapContext& c) { stack(c, true); });
         }},
        {"013-checkmark.png",
         [] {
             // This is drawn exactly like round_check_btn.png.
             return icon({30, 30}, 2, [](BitmapContext& c) { ring(c, true); });
         }},
        // The white-balance lock button: "WB" over a padlock, shut or open.
        {"028-wb-locked.png",
         [] {
             return icon({44, 44}, 2, [](BitmapContext& c) { whiteBalanceLock(c, true); });
         }},
        {"028-wb-unlocked.png",
         [] {
             return icon({44, 44}, 2, [](BitmapContext& c) { whiteBalanceLock(c, false); });
         }},
        {"010-stop.png", [] { return stopButton(70, false); }},
        {"010-stop-active.png", [] { return stopButton(70, true); }},
        {"010-stop-ipad.png", [] { return stopButton(100, false); }},
        {"010-stop-ipad-active@2x~ipad.png", [] { return stopButton(100, true); }},
        {"down_arrow.png",
         [] {
             return icon({30, 30}, 2.5, [](BitmapContext& c) {
                 // The shaft runs from 5 to 21, where the two head strokes meet, and a base line
                 // at y = 26 lies beneath it.
                 line(c, {15, 5}, {15, 21});
                 line(c, {8, 14}, {15, 21});
                 line(c, {22, 14}, {15, 21});
                 line(c, {6, 26}, {24, 26});
             });
         }},
    };
}

}

const std::vector<Picture>& applicationPictures()
{
    // A function-local static is built on the first call and then shared by every later call.
    // Callers receive a reference, and the list is never rebuilt.
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> all = drawnPictures();
        for (int seconds = 1; seconds <= maxCountDownSeconds; ++seconds)
            all.push_back({countDownFileName(seconds), [seconds] { return countDown(seconds); }});
        return all;
    }();
    return pictures;
}
