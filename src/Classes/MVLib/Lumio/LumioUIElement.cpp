/*
 * Renders a view to a bitmap on each update and pushes it to every target through the output
 * texture, on the video processing queue.
 */
#include "src/Classes/MVLib/Lumio/LumioUIElement.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "src/Classes/MVLib/Lumio/LumioInput.h"
#include "src/Classes/MVLib/Lumio/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"

// The constructor runs update, so the first frame, at time 0, goes out during construction.
LumioUIElement::LumioUIElement(std::shared_ptr<ui::View> view) : m_view(std::move(view)) { update(); }

Size LumioUIElement::layerSizeInPixels() const
{
    const Size points = m_view->bounds().size;
    const double scale = ui::Screen::main().scale();
    return {points.width * scale, points.height * scale};
}

void LumioUIElement::update()
{
    const double now = dispatch::RunLoop::main().now();
    // Timescale 600. Example: updates at clock 10.0 and 10.5 give times 0 and 300/600 = 0.5 s.
    m_time = m_time.isValid() ? m_time + MediaTime::makeWithSeconds(now - m_actualTimeOfLastUpdate, 600)
                              : MediaTime::make(0, 600);
    m_actualTimeOfLastUpdate = now;

    Result<BitmapRef> bitmap = ui::Renderer::renderView(*m_view).bitmap();
    // The time has already advanced when an empty render returns without a frame.
    if (!bitmap.ok() || (*bitmap)->width == 0 || (*bitmap)->height == 0) {
        zlog::error("LumioUIElement: the view draws no picture");
        return;
    }
    const Bitmap& pixels = **bitmap;
    const Size size{double(pixels.width), double(pixels.height)};
    initializeOutputTextureIfNeeded();
    // The call is synchronous, so the captured bitmap reference stays valid for the whole upload.
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        glBindTexture(GL_TEXTURE_2D, m_outputTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.pixels.data());
        for (size_t i = 0; i < m_targets.size(); ++i) {
            if (isTargetToIgnore(m_targets[i]))
                continue;
            m_targets[i]->setInputSize(size, m_targetTextureIndices[i]);
            // Targets are given an indefinite time here, not m_time.
            m_targets[i]->newFrameReadyAtTime(MediaTime::indefinite(), m_targetTextureIndices[i]);
        }
    });
}
