#pragma once
#include "platform/av/capture/PreviewLayer.h"
#include "platform/ui/views/Layer.h"

#include <memory>

// The camera's preview layer in the view tree: draws the last frame of a session's preview (turned and
// mirrored by its connection, fitted by its gravity) and keeps the preview's frame, which its points of
// interest are measured in, equal to its own bounds.
class VideoPreviewLayer : public ui::Layer {
public:
    static std::shared_ptr<VideoPreviewLayer> layerWithSession(std::shared_ptr<av::CaptureSession> session);
    explicit VideoPreviewLayer(std::shared_ptr<av::PreviewLayer> preview);

    av::PreviewLayer& preview() const { return *m_preview; }
    av::VideoGravity videoGravity() const { return m_preview->videoGravity(); }
    void setVideoGravity(av::VideoGravity gravity);

    void layoutSublayers() override;

private:
    std::shared_ptr<av::PreviewLayer> m_preview;
};

// A BGRA camera frame as an opaque picture.
Image imageFromFrame(const av::PixelBuffer& frame);
