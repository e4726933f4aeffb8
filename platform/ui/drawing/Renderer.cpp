/*
 * Turns the layer tree into pictures. drawLayer skips hidden or nearly transparent layers, moves
 * into the layer's coordinates with placeLayer, and calls drawLayerContents, which clips to a
 * mask's outline when there is one. drawUnmaskedContents then paints the shadow, background,
 * contents picture, the layer's and its view's custom drawing, the sublayers (recursing through
 * drawLayer) and finally the border, with alpha multiplying down the tree. renderView and
 * renderLayer start at drawLayerContents, so the root's own opacity, position and transform are
 * not applied; renderScreen draws each window through drawLayer.
 */
#include "platform/ui/drawing/Renderer.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/drawing/PictureDrawing.h"
#include "platform/ui/drawing/SystemColors.h"
#include "platform/ui/views/Layer.h"

#include <cmath>

namespace ui {

namespace {

// Builds the outline as the current path. The radius is held to half the shorter side, so a 20 by
// 10 rect asked for radius 8 gets 5.
void pathForBounds(BitmapContext& context, const Rect& bounds, double radius)
{
    context.beginPath();
    if (radius > 0)
        context.addRoundedRect(bounds, std::min(radius, std::min(bounds.width(), bounds.height()) / 2));
    else
        context.addRect(bounds);
}

// A soft shadow: the layer's outline in the shadow colour, spread over a few widening rings.
void drawShadow(BitmapContext& context, const Layer& layer, double alpha)
{
    Rect bounds = layer.bounds().offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
    double radius = std::max(0.0, layer.shadowRadius());
    int rings = radius > 0 ? 4 : 1;
    // Draws from the widest ring inward, each at 1/rings of the shadow's alpha, so the rings pile
    // up and the shadow is darkest near the outline. With radius 8, the spreads are 8, 6, 4 and 2,
    // and each grows the offset bounds and the corner radius by half its spread.
    for (int i = rings; i >= 1; --i) {
        double spread = radius * double(i) / rings;
        Color color = layer.shadowColor().withAlpha(layer.shadowColor().alpha * layer.shadowOpacity() * alpha / rings);
        context.setFillColor(color);
        pathForBounds(context, bounds.insetBy(-spread / 2, -spread / 2), layer.cornerRadius() + spread / 2);
        context.fillPath();
    }
}

Color tintOf(const Layer& layer) { return layer.view() ? layer.view()->tintColor() : systemBlueColor(); }

}

void Renderer::drawLayer(BitmapContext& context, const Layer& layer, double inheritedAlpha)
{
    // An animation's present opacity takes precedence over the model value. A layer below a
    // thousandth of alpha is skipped along with its whole subtree.
    double alpha = inheritedAlpha * layer.presentationValue("opacity", layer.opacity());
    if (layer.isHidden() || alpha <= 0.001)
        return;
    context.saveState();
    placeLayer(context, layer, true);
    drawLayerContents(context, layer, alpha);
    context.restoreState();
}

void Renderer::placeLayer(BitmapContext& context, const Layer& layer, bool animated)
{
    Rect bounds = layer.bounds();
    // Only drawLayer asks for running values; a mask is placed by its model values alone.
    double scale = animated ? layer.presentationValue("transform.scale", 1) : 1;
    double turn = animated ? layer.presentationValue("transform.rotation", 0) : 0;
    double shift = animated ? layer.presentationValue("transform.translation.x", 0) : 0;
    // Position is taken as the bounds' centre in the superlayer. The context moves there, applies
    // the transform and running scale and turn about that point, then shifts back by half the size
    // and the bounds origin.
    context.translate(layer.position().x + shift, layer.position().y);
    context.concatTransform(layer.transform());
    if (scale != 1)
        context.scaleBy(scale, scale);
    if (turn != 0)
        context.rotate(turn);
    context.translate(-bounds.width() / 2 - bounds.x(), -bounds.height() / 2 - bounds.y());
}

void Renderer::drawLayerContents(BitmapContext& context, const Layer& layer, double alpha)
{
    if (const std::shared_ptr<Layer>& mask = layer.mask()) {
        // Only what lies inside the mask's outline shows. The path outlives the state it was made in.
        context.saveState();
        // The inner save and restore undo the mask's placement once its outline is added, so the
        // clip applies while drawing in this layer's coordinates. The outer pair drops the clip
        // afterwards.
        context.saveState();
        placeLayer(context, *mask, false);
        context.beginPath();
        mask->addCoverageToContext(context);
        context.restoreState();
        context.clip();
        drawUnmaskedContents(context, layer, alpha);
        context.restoreState();
        return;
    }
    drawUnmaskedContents(context, layer, alpha);
}

void Renderer::drawUnmaskedContents(BitmapContext& context, const Layer& layer, double alpha)
{
    Rect bounds = layer.bounds();
    context.setAlpha(alpha);
    // The shadow follows the layer's outline; a layer with neither background nor border has none to cast.
    if (layer.shadowOpacity() > 0 && (layer.backgroundColor().alpha > 0 || layer.borderWidth() > 0))
        drawShadow(context, layer, alpha);
    if (layer.backgroundColor().alpha > 0) {
        context.setFillColor(layer.backgroundColor());
        pathForBounds(context, bounds, layer.cornerRadius());
        context.fillPath();
    }
    context.saveState();
    // This clip covers the contents, custom drawing and sublayers. The border is drawn after the
    // restore, so the clip no longer applies to it.
    if (layer.masksToBounds()) {
        pathForBounds(context, bounds, layer.cornerRadius());
        context.clip();
    }
    if (Image contents = layer.currentContents(); !contents.isNull()) {
        // Gravities other than the three named map to ScaleToFill.
        ContentMode mode = layer.contentsGravity() == ContentsGravity::ResizeAspect ? ContentMode::ScaleAspectFit
            : layer.contentsGravity() == ContentsGravity::ResizeAspectFill          ? ContentMode::ScaleAspectFill
            : layer.contentsGravity() == ContentsGravity::Center                    ? ContentMode::Center
                                                                                    : ContentMode::ScaleToFill;
        drawPicture(context, contents, placePicture(contents.size(), bounds, mode), tintOf(layer));
    }
    layer.drawInContext(context);
    // A layer that backs a view also runs the view's draw over its whole bounds and marks the view
    // as drawn.
    if (View* view = layer.view()) {
        view->draw(context, bounds);
        view->clearNeedsDisplay();
    }
    // Sublayers inherit this layer's alpha, so a 0.5 layer holding a 0.5 sublayer draws it at
    // 0.25.
    for (const auto& sublayer : layer.sublayers())
        drawLayer(context, *sublayer, alpha);
    context.restoreState();
    context.setAlpha(alpha);

    if (layer.borderWidth() > 0) {
        double w = layer.borderWidth();
        context.setStrokeColor(layer.borderColor());
        context.setLineWidth(w);
        // Insetting by half the width keeps the whole stroke inside the bounds, and shrinking the
        // radius by the same amount keeps its outer edge on the layer's corner. Width 2 and radius
        // 10 give a path inset by 1 with radius 9.
        pathForBounds(context, bounds.insetBy(w / 2, w / 2), std::max(0.0, layer.cornerRadius() - w / 2));
        context.strokePath();
    }
}

Image Renderer::renderView(View& view, double scale)
{
    View* root = &view;
    while (root->superview())
        root = root->superview();
    // Lays out from the root, since the view's frame can depend on any ancestor's layout.
    root->layoutIfNeeded();
    Rect bounds = view.bounds();
    // Makes a transparent context the size of the bounds, at the given scale or the screen's when
    // scale is 0 or less. The translate brings the bounds origin to the picture's corner.
    BitmapContext context(bounds.size, false, scale > 0 ? scale : Screen::main().scale());
    context.translate(-bounds.x(), -bounds.y());
    drawLayerContents(context, view.layer(), 1);
    return context.makeImage();
}

Image Renderer::renderLayer(const Layer& layer, double scale)
{
    Rect bounds = layer.bounds();
    BitmapContext context(bounds.size, false, scale > 0 ? scale : layer.contentsScale());
    context.translate(-bounds.x(), -bounds.y());
    drawLayerContents(context, layer, 1);
    return context.makeImage();
}

Image Renderer::renderScreen(double scale)
{
    Rect screen = Screen::main().bounds();
    // An opaque context filled with black, so any area no window covers shows black.
    BitmapContext context(screen.size, true, scale > 0 ? scale : Screen::main().scale());
    context.setFillColor(Color::black());
    context.fillRect(screen);
    // Each window goes through drawLayer, so its opacity and placement count, unlike the root of
    // renderView or renderLayer.
    for (Window* window : Application::shared().visibleWindows()) {
        window->layoutIfNeeded();
        drawLayer(context, window->layer(), 1);
    }
    return context.makeImage();
}

Result<void> Renderer::writePNG(const Image& image, const std::filesystem::path& path)
{
    // A failed encoding returns its error before any file is touched.
    auto data = imagePNGRepresentation(image);
    if (!data)
        return data.error();
    return files::writeAtomically(path, *data);
}

}
