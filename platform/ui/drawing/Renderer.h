#pragma once
#include "platform/foundation/Result.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <filesystem>

namespace ui {

class Layer;
class View;

// Draws views into pictures so that a person (or a test) can look at a screen: backgrounds, corners, borders,
// shadows, pictures, text and custom drawing, with alpha and transforms, as the model stands now (running
// animations drawn at their present value).
class Renderer {
public:
    // The view and its subviews in the view's own bounds, at `scale` pixels per point (0: the screen's).
    static Image renderView(View& view, double scale = 0);
    // A layer and its sublayers in the layer's own bounds, at `scale` pixels per point (0: its contents scale).
    static Image renderLayer(const Layer& layer, double scale = 0);
    // Every visible window, back to front, as the screen shows them.
    static Image renderScreen(double scale = 0);
    static Result<void> writePNG(const Image& image, const std::filesystem::path& path);

    // A layer and its sublayers, in the coordinates of its superlayer, at an inherited opacity.
    static void drawLayer(BitmapContext& context, const Layer& layer, double inheritedAlpha);

private:
    // From the superlayer's coordinates to the layer's bounds coordinates (with its running scale and turn
    // when `animated`).
    static void placeLayer(BitmapContext& context, const Layer& layer, bool animated);
    // The layer's own drawing, sublayers and border, in its bounds coordinates, within its mask.
    static void drawLayerContents(BitmapContext& context, const Layer& layer, double alpha);
    static void drawUnmaskedContents(BitmapContext& context, const Layer& layer, double alpha);
};

}
