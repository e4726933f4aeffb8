/*
 * Wraps a platform preview layer in a drawable layer. Each draw pulls the preview's current frame
 * through a contents provider. Gravity and frame changes are passed on to the preview so that both
 * agree.
 */
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"

#include "platform/av/media/codec/PixelBufferBitmap.h"

namespace {

ui::ContentsGravity contentsGravityFor(av::VideoGravity gravity)
{
    switch (gravity) {
    case av::VideoGravity::Resize: return ui::ContentsGravity::Resize;
    case av::VideoGravity::ResizeAspect: return ui::ContentsGravity::ResizeAspect;
    case av::VideoGravity::ResizeAspectFill: return ui::ContentsGravity::ResizeAspectFill;
    }
    // Reached only for a gravity outside the three named ones; it falls back to aspect fit.
    return ui::ContentsGravity::ResizeAspect;
}

}

std::shared_ptr<VideoPreviewLayer> VideoPreviewLayer::layerWithSession(std::shared_ptr<av::CaptureSession> session)
{
    return std::make_shared<VideoPreviewLayer>(av::PreviewLayer::layerWithSession(std::move(session)));
}

VideoPreviewLayer::VideoPreviewLayer(std::shared_ptr<av::PreviewLayer> preview) : m_preview(std::move(preview))
{
    setContentsGravity(contentsGravityFor(m_preview->videoGravity()));
    setBackgroundColor(Color::black());
    // Weak, so the provider closure held by this layer never keeps the preview alive by itself.
    // With no preview or no frame, it draws an empty image over the black background.
    std::weak_ptr<av::PreviewLayer> weak = m_preview;
    setContentsProvider([weak]() -> Image {
        auto preview = weak.lock();
        auto frame = preview ? preview->currentFrame() : nullptr;
        return frame ? imageFromFrame(*frame) : Image();
    });
}

void VideoPreviewLayer::setVideoGravity(av::VideoGravity gravity)
{
    m_preview->setVideoGravity(gravity);
    setContentsGravity(contentsGravityFor(gravity));
}

void VideoPreviewLayer::layoutSublayers() { m_preview->setFrame(frame()); }

Image imageFromFrame(const av::PixelBuffer& frame) { return Image(av::opaqueBitmapFromBGRA(frame)); }
