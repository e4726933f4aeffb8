#pragma once
#include "platform/foundation/Geometry.h"
#include "src/Classes/Capture/Session/PreviewGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace av {
class CaptureConnection;
class CaptureDeviceInput;
class CaptureSession;
class PhotoOutput;
class VideoDataOutput;
}

namespace ui {
class View;
}

class CamPreviewView;
class CameraGridView;
class CaptureControls;
class VideoPreviewLayer;

// How the capture screen shows the camera and keeps it and its controls in line with the device: the preview
// layer inside the preview image view, the preview's aspect and its grid, the fixed layout of the buttons, the
// stored orientation with the turns of the on-screen boxes, the capture connections' video orientation, and a
// touch on the preview as the camera's point of interest. Main thread.
class CapturePreview {
public:
    CapturePreview();
    ~CapturePreview();

    const std::shared_ptr<CamPreviewView>& previewImage() const { return m_previewImage; }
    const std::shared_ptr<VideoPreviewLayer>& previewLayer() const { return m_previewLayer; }
    const std::shared_ptr<CameraGridView>& gridView() const { return m_gridView; }
    // Holds the exposure, focus and white-balance boxes while they are not on the preview.
    const std::shared_ptr<ui::View>& mconHolder() const { return m_mconHolder; }
    // The boxes' holder at the back of the controls' holder, filling it: every control lies over the boxes, and
    // the holder's empty area lets a finger through to what is under it.
    void placeBoxHolder(ui::View& vholder);

    // The session's preview layer, filling the preview image view; nothing without a session.
    void setupPreviewLayer(const std::shared_ptr<av::CaptureSession>& session);
    void setPreviewLayerHidden(bool hidden);

    // The aspect (a previewgeometry aspect) sizes the preview image view in `screenView`; with the grid setting on,
    // a new grid over the preview replaces the old one.
    void setAspectRatio(uint64_t aspectRatio, ui::View& screenView);
    void updatePreviewLayerFrame(Size screenViewSize);
    uint64_t aspectRatio() const { return m_aspectRatio; }

    // The top row from the right edge leftwards (torch, camera switch, lens, manual control), the settings
    // button at the top left, the shutter at the bottom centre and the library button beside it.
    void setupConstraintsForPortrait(ui::View& screenView, const CaptureControls& controls);
    // The view's constraints, those of its superview that name it, and those of its direct subviews.
    static void removeAllConstraintsFromSubview(ui::View& view);

    // Stores an interface orientation of 1 to 4; other values are ignored.
    void defineRotation(int64_t orientation);
    void setOrientation(int64_t orientation);
    // The stored interface orientation, 1 to 4.
    int64_t orientation() const { return m_orientation; }
    // Turns for the stored orientation: the on-screen boxes', the way back, and the preview's (the way back).
    AffineTransform getTransformForCurrentOrientation() const;
    AffineTransform getTransformBackForCurrentOrientation() const;
    AffineTransform getTransformForPreview() const;
    // The boxes turn for the stored orientation where they stand on the screen, in their holder; with NO the
    // holder also turns back for it, filling `vholder`.
    void moveControlsToPreview(bool toPreview, const std::vector<std::shared_ptr<ui::View>>& boxes,
                               const ui::View& vholder);

    void setupCameraOrientation(const av::PhotoOutput* photoOutput);
    void setupCameraOrientationOnVideoConnection(const av::VideoDataOutput* videoDataOutput, bool turboOn);
    static void setupCameraOrientationTo(int64_t orientation, av::CaptureConnection* connection);

    Point convertToPointOfInterestFromViewCoordinates(Point viewPoint, const av::PhotoOutput* photoOutput,
                                                      const av::CaptureDeviceInput* cameraInput) const;

private:
    uint64_t m_aspectRatio = previewgeometry::aspectFull;
    int64_t m_orientation = 1;
    std::shared_ptr<CamPreviewView> m_previewImage;
    std::shared_ptr<VideoPreviewLayer> m_previewLayer;
    std::shared_ptr<CameraGridView> m_gridView;
    std::shared_ptr<ui::View> m_mconHolder;
};
