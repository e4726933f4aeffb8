#include "tools/picturegen/Pictures.h"

#include "platform/graphics/BitmapContext.h"

#include <cmath>

namespace {

// A rounded panel with a vertical gradient, a soft top sheen and a light rim.
Image panel(Size size, double radius, Color top, Color bottom, Color rim, double rimWidth)
{
    BitmapContext context(size);
    Rect bounds{0, 0, size.width, size.height};
    Rect body = bounds.insetBy(rimWidth / 2, rimWidth / 2);
    context.saveState();
    context.beginPath();
    context.addRoundedRect(body, radius);
    context.clip();
    context.drawLinearGradient({{0, top}, {1, bottom}}, {0, 0}, {0, size.height});
    context.drawLinearGradient({{0, Color::white(1, 0.18)}, {0.5, Color::white(1, 0.04)}, {0.5, Color::clear()}},
                               {0, 0}, {0, size.height});
    context.restoreState();
    context.setStrokeColor(rim);
    context.setLineWidth(rimWidth);
    context.beginPath();
    context.addRoundedRect(body, radius);
    context.strokePath();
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
    context.setLineJoin(LineJoin::Round);
    draw(context);
    return context.makeImage();
}

void line(BitmapContext& c, Point a, Point b)
{
    c.beginPath();
    c.moveTo(a);
    c.lineTo(b);
    c.strokePath();
}

// A camera body with its lens, and the bump on top.
void camera(BitmapContext& c, const Rect& body)
{
    c.beginPath();
    c.addRoundedRect(body, 4);
    c.strokePath();
    c.beginPath();
    c.moveTo({body.minX() + body.width() * 0.32, body.minY()});
    c.lineTo({body.minX() + body.width() * 0.38, body.minY() - 4});
    c.lineTo({body.minX() + body.width() * 0.62, body.minY() - 4});
    c.lineTo({body.minX() + body.width() * 0.68, body.minY()});
    c.strokePath();
}

}

const std::vector<Picture>& applicationPictures()
{
    static const std::vector<Picture> pictures = {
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
        {"camera_icon.png",
         [] {
             return icon({40, 28}, 2, [](BitmapContext& c) {
                 camera(c, {6, 7, 28, 18});
                 c.beginPath();
                 c.addEllipseInRect({14, 10, 12, 12});
                 c.strokePath();
             });
         }},
        {"front_cam_icon.png",
         [] {
             return icon({40, 28}, 2, [](BitmapContext& c) {
                 camera(c, {6, 7, 28, 18});
                 c.beginPath();
                 c.addArc({20, 16}, 5, -M_PI * 0.9, M_PI * 0.4, false);
                 c.strokePath();
                 line(c, {22.5, 20.5}, {20, 22});
                 line(c, {22.5, 20.5}, {22, 18});
             });
         }},
        {"setting_icon.png",
         [] {
             return icon({28, 28}, 2, [](BitmapContext& c) {
                 for (int i = 0; i < 8; ++i) {
                     double a = M_PI / 4 * i;
                     line(c, {14 + std::cos(a) * 7, 14 + std::sin(a) * 7}, {14 + std::cos(a) * 11, 14 + std::sin(a) * 11});
                 }
                 c.beginPath();
                 c.addEllipseInRect({6.5, 6.5, 15, 15});
                 c.strokePath();
                 c.beginPath();
                 c.addEllipseInRect({11, 11, 6, 6});
                 c.strokePath();
             });
         }},
        {"003-01-flash-off.png",
         [] {
             return icon({28, 28}, 2, [](BitmapContext& c) {
                 c.beginPath();
                 c.moveTo({16, 3});
                 c.lineTo({8, 16});
                 c.lineTo({14, 16});
                 c.lineTo({12, 25});
                 c.lineTo({20, 12});
                 c.lineTo({14, 12});
                 c.closePath();
                 c.strokePath();
                 line(c, {5, 5}, {23, 23});
             });
         }},
    };
    return pictures;
}
