/*
 * Wraps a capture preview layer in a layer that draws the preview's frames itself. The constructor
 * copies the preview's gravity and installs a provider that converts the latest pixel buffer
 * through imageFromFrame. setVideoGravity keeps both gravities in step, and layoutSublayers keeps
 * the preview's frame equal to this layer's.
 */
#include "src/Classes/VideoPreviewLayer.h"

namespace {

ui::ContentsGravity contentsGravityFor(av::VideoGravity gravity)
{
    switch (gravity) {
    case av::VideoGravity::Resize: return ui::ContentsGravity::Resize;
    case av::VideoGravity::ResizeAspect: return ui::ContentsGravity::ResizeAspect;
    case av::VideoGravity::ResizeAspectFill: return ui::ContentsGravity::ResizeAspectFill;
    }
    return ui::ContentsGravity::ResizeAspect;
}

}

std::shared_ptr<VideoPreviewLayer> VideoPreviewLayer::layerWithSession(std::shared_ptr<av::CaptureSession> session)
{
    return std::make_shared<VideoPreviewLayer>(av::PreviewLayer::layerWithSession(std::move(session)));
}

VideoPreviewLayer::VideoPreviewLayer(std::shared_ptr<av::PreviewLayer> preview)
    : m_preview(std::move(preview))
{
    setContentsGravity(contentsGravityFor(m_preview->videoGravity()));
    setBackgroundColor(Color::black());
    std::weak_ptr<av::PreviewLayer> weak = m_preview;
    // The provider holds only a weak pointer and returns an empty image once the preview is gone
    // or has no frame.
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

void VideoPreviewLayer::layoutSublayers()
{
    m_preview->setFrame(frame());
}

Image imageFromFrame(const av::PixelBuffer& frame)
{
    Bitmap bitmap(frame.width(), frame.height());
    for (int y = 0; y < frame.height(); ++y) {
        // Each row starts at its own bytesPerRow offset, so any bytes past width × 4 at the end of
        // a row are skipped.
        const uint8_t* source = frame.baseAddress() + size_t(y) * frame.bytesPerRow();
        uint8_t* target = bitmap.row(y);
        for (int x = 0; x < frame.width(); ++x, source += 4, target += 4) {
            // Swaps bytes 0 and 2 of each 4-byte pixel and sets the fourth to 255. For example,
            // source bytes 10, 20, 30, 40 become 30, 20, 10, 255.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = 255;
        }
    }
    return Image(std::move(bitmap));
}
