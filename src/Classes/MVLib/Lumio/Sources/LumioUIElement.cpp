/*
 * Turns a toolkit view or layer into frames for the filter graph. Each update draws the view, or
 * else the layer, into a bitmap at the layer's contents scale. It uploads that bitmap as RGBA into
 * the output texture on the processing queue. Then it tells each target not marked to ignore the
 * size and that a new frame is ready. A time of its own, at timescale 600, advances by the main
 * run loop's real seconds between updates.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioUIElement.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/View.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

LumioUIElement::LumioUIElement(std::shared_ptr<ui::View> view)
    : m_view(std::move(view)), m_layer(m_view->layerPointer())
{
    // The constructor already draws and uploads a first picture.
    update();
}

LumioUIElement::LumioUIElement(std::shared_ptr<ui::Layer> layer) : m_layer(std::move(layer)) { update(); }

Size LumioUIElement::layerSizeInPixels() const
{
    const Size points = m_layer->bounds().size;
    const double scale = m_layer->contentsScale();
    // Points to pixels: a 100x50-point layer at scale 2 gives 200x100.
    return {points.width * scale, points.height * scale};
}

void LumioUIElement::update()
{
    const double now = dispatch::RunLoop::main().now();
    // The first update starts at 0. Each later one adds the real seconds since the last, so
    // updates 0.5 s apart move the time on by 300/600.
    m_time = m_time.isValid() ? m_time + MediaTime::makeWithSeconds(now - m_actualTimeOfLastUpdate, 600)
                              : MediaTime::make(0, 600);
    m_actualTimeOfLastUpdate = now;

    const double scale = m_layer->contentsScale();
    const Image picture =
        m_view ? ui::Renderer::renderView(*m_view, scale) : ui::Renderer::renderLayer(*m_layer, scale);
    Result<BitmapRef> bitmap = picture.bitmap();
    // A failed or empty drawing leaves the texture and the targets untouched.
    if (!bitmap.ok() || (*bitmap)->width == 0 || (*bitmap)->height == 0) {
        zlog::error("LumioUIElement: the layer draws no picture");
        return;
    }
    const Bitmap& pixels = **bitmap;
    const Size size{double(pixels.width), double(pixels.height)};
    initializeOutputTextureIfNeeded();
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        glBindTexture(GL_TEXTURE_2D, m_outputTexture.name());
        // RGBA rows take four bytes a pixel, so every row meets this alignment.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.pixels.data());
        for (size_t i = 0; i < m_targets.size(); ++i) {
            if (isTargetToIgnore(m_targets[i]))
                continue;
            m_targets[i]->setInputSize(size, m_targetTextureIndices[i]);
            m_targets[i]->newFrameReadyAtTime(MediaTime::indefinite(), m_targetTextureIndices[i]);
        }
    });
}
