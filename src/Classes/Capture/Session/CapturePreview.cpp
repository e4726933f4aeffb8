/*
 * Keeps the capture screen's camera picture and its controls lined up with the device. The
 * constructor makes the preview image view and the boxes' holder once. setupPreviewLayer then puts
 * a session's preview layer inside the image view, and setAspectRatio sizes that view through
 * previewgeometry and, with the grid setting on, lays a new grid over it. The stored orientation
 * (1 to 4, starting at 1) drives the box turns in moveControlsToPreview and the video orientation
 * set on the photo and video-data connections. A touch becomes a point of interest from the image
 * view's size, the photo connection's mirroring, the layer's gravity and the camera port's clean
 * aperture.
 */
#include "src/Classes/Capture/Session/CapturePreview.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/LayoutConstraint.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CameraGridView.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Session/PreviewGeometry.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/UIElementsHolderView.h"

#include <algorithm>

// Both views exist from construction, so their accessors never return null; the preview layer and
// the grid come later and stay null until then.
CapturePreview::CapturePreview()
    : m_previewImage(std::make_shared<CamPreviewView>()), m_mconHolder(std::make_shared<UIElementsHolderView>())
{
    m_mconHolder->setAccessibilityIdentifier("mconHolder");
    m_previewImage->setAccessibilityIdentifier("previewImage");
    m_previewImage->setBackgroundColor(Color::black());
    // The flexible right and bottom margins keep the view pinned to the top-left corner when its
    // superview resizes; updatePreviewLayerFrame sets its frame outright.
    m_previewImage->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleBottomMargin);
    // Clipping keeps the layer's aspect-fill picture inside the view's frame rather than spilling
    // over the rest of the screen.
    m_previewImage->setClipsToBounds(true);
}

CapturePreview::~CapturePreview() = default;

void CapturePreview::placeBoxHolder(ui::View& vholder)
{
    // The autoresizing mask keeps the holder matching vholder after later resizes, and index 0
    // puts it beneath every subview vholder already has.
    m_mconHolder->setFrame(vholder.bounds());
    m_mconHolder->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    vholder.insertSubview(m_mconHolder, 0);
}

void CapturePreview::setupPreviewLayer(const std::shared_ptr<av::CaptureSession>& session)
{
    // A null session leaves any existing preview layer in place, still on the image view.
    if (!session)
        return;
    // A second call replaces the layer instead of stacking another one on the image view.
    if (m_previewLayer)
        m_previewLayer->removeFromSuperlayer();
    m_previewLayer = VideoPreviewLayer::layerWithSession(session);
    m_previewLayer->setVideoGravity(av::VideoGravity::ResizeAspectFill);
    m_previewImage->layer().addSublayer(m_previewLayer);
    m_previewImage->setSl(m_previewLayer);
    // Laying out at once applies the image view's layout to the newly added layer instead of
    // waiting for the next layout pass.
    m_previewImage->setNeedsLayout();
    m_previewImage->layoutIfNeeded();
}

void CapturePreview::setPreviewLayerHidden(bool hidden)
{
    if (m_previewLayer)
        m_previewLayer->setHidden(hidden);
}

void CapturePreview::setAspectRatio(uint64_t aspectRatio, ui::View& screenView)
{
    // This is stored before the frame update because updatePreviewLayerFrame reads m_aspectRatio.
    m_aspectRatio = aspectRatio;
    updatePreviewLayerFrame(screenView.frame().size);
    // The grid is rebuilt only while the setting is on; otherwise the method ends after the
    // resize.
    if (!settings::readBool(UserDefaults::standardUserDefaults(), keys::grid))
        return;
    if (m_gridView)
        m_gridView->removeFromSuperview();
    // The new grid takes the image view's freshly set frame and the aspect's size within the
    // screen view's bounds, so it matches the resized preview.
    m_gridView = std::make_shared<CameraGridView>(m_previewImage->frame(),
                                                  previewgeometry::aspectSize(aspectRatio, screenView.bounds().size));
    m_gridView->setAccessibilityIdentifier("gridView");
    screenView.addSubview(m_gridView);
    // With interaction off, touches pass through the grid to the preview and the boxes beneath it.
    m_gridView->setUserInteractionEnabled(false);
}

void CapturePreview::updatePreviewLayerFrame(Size screenViewSize)
{
    // The frame depends on the stored aspect, the screen view's size and the main screen's bounds;
    // layoutIfNeeded applies it to the view's contents within the same pass.
    m_previewImage->setFrame(previewgeometry::previewFrame(m_aspectRatio, screenViewSize, ui::Screen::main().bounds()));
    m_previewImage->layoutIfNeeded();
}

// Button layout ------------------------------------------------------------------------------------------

void CapturePreview::removeAllConstraintsFromSubview(ui::View& view)
{
    // A view without a superview loses only its own constraints and those of its direct subviews.
    if (ui::View* superview = view.superview()) {
        // The superview's constraints that name the view as first or second item are gathered
        // first and then removed together, so the list is not changed while it is being walked.
        std::vector<std::shared_ptr<ui::LayoutConstraint>> naming;
        for (const auto& constraint : superview->constraints())
            if (constraint->firstItem() == &view || constraint->secondItem() == &view)
                naming.push_back(constraint);
        superview->removeConstraints(naming);
    }
    // A copy of the list is passed, so the removal never works on the container it is reading.
    view.removeConstraints(std::vector(view.constraints()));
    // Only direct subviews are covered; deeper descendants keep their constraints.
    for (const auto& subview : view.subviews())
        subview->removeConstraints(std::vector(subview->constraints()));
}

void CapturePreview::setupConstraintsForPortrait(ui::View& screenView, const CaptureControls& controls)
{
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    // Each button pointer is dereferenced, so every one of these buttons must already exist on the
    // controls before this call.
    ui::Button& info = *controls.infoButton();
    ui::Button& torch = *controls.torchButton();
    ui::Button& switchCamera = *controls.switchCameraButton();
    ui::Button& lens = *controls.teleWideButton();
    ui::Button& manual = *controls.manualControlButton();
    ui::Button& capture = *controls.captureButton();
    ui::Button& library = *controls.libraryButton();

    // Only the five top buttons are stripped of their old constraints; one layout pass runs
    // between the removal and the new set.
    for (ui::View* button : {&info, &torch, &switchCamera, &lens, &manual})
        removeAllConstraintsFromSubview(*button);
    screenView.layoutIfNeeded();
    // Without this, each button's autoresizing mask would add constraints of its own alongside the
    // ones below.
    for (ui::View* button : {&info, &torch, &switchCamera, &lens, &manual})
        button->setTranslatesAutoresizingMaskIntoConstraints(false);

    // The top buttons are 70-point squares on iPad and 44-point squares elsewhere.
    const double side = ui::Device::current().isPad() ? 70 : 44;
    auto square = [&](ui::View& view, double length) {
        return std::vector{LayoutConstraint::fixed(view, LayoutAttribute::Width, length),
                           LayoutConstraint::fixed(view, LayoutAttribute::Height, length)};
    };
    // The top row chains leftwards from the torch, each button 20 points from the last and centred
    // on it vertically. Worked example on a 375-point-wide phone with 44-point buttons: torch
    // spans x 311–355, switch 247–291, lens 183–227, manual 119–163.
    std::vector<std::shared_ptr<LayoutConstraint>> constraints = {
        LayoutConstraint::equal(info, LayoutAttribute::Leading, screenView, LayoutAttribute::Leading, 20),
        LayoutConstraint::equal(info, LayoutAttribute::Top, screenView, LayoutAttribute::Top, 40),
        LayoutConstraint::equal(torch, LayoutAttribute::Top, screenView, LayoutAttribute::Top, 40),
        LayoutConstraint::equal(torch, LayoutAttribute::Trailing, screenView, LayoutAttribute::Trailing, -20),
        LayoutConstraint::equal(switchCamera, LayoutAttribute::CenterY, torch, LayoutAttribute::CenterY),
        LayoutConstraint::equal(switchCamera, LayoutAttribute::Trailing, torch, LayoutAttribute::Leading, -20),
        LayoutConstraint::equal(lens, LayoutAttribute::CenterY, switchCamera, LayoutAttribute::CenterY),
        LayoutConstraint::equal(lens, LayoutAttribute::Trailing, switchCamera, LayoutAttribute::Leading, -20),
        LayoutConstraint::equal(manual, LayoutAttribute::CenterY, lens, LayoutAttribute::CenterY),
        LayoutConstraint::equal(manual, LayoutAttribute::Trailing, lens, LayoutAttribute::Leading, -20),
    };
    for (ui::View* button : {&info, &torch, &switchCamera, &lens, &manual})
        for (auto& constraint : square(*button, side))
            constraints.push_back(constraint);

    // The shutter is a centred 70-point square whose bottom sits 90 points above the screen view's
    // bottom.
    capture.setTranslatesAutoresizingMaskIntoConstraints(false);
    constraints.push_back(
        LayoutConstraint::equal(capture, LayoutAttribute::CenterX, screenView, LayoutAttribute::CenterX));
    constraints.push_back(
        LayoutConstraint::equal(capture, LayoutAttribute::Bottom, screenView, LayoutAttribute::Bottom, -90));
    for (auto& constraint : square(capture, 70))
        constraints.push_back(constraint);

    // The library button is a 50-point square, 20 points from the leading edge and vertically
    // centred on the shutter.
    library.setTranslatesAutoresizingMaskIntoConstraints(false);
    constraints.push_back(
        LayoutConstraint::equal(library, LayoutAttribute::Leading, screenView, LayoutAttribute::Leading, 20));
    constraints.push_back(
        LayoutConstraint::equal(library, LayoutAttribute::CenterY, capture, LayoutAttribute::CenterY));
    for (auto& constraint : square(library, 50))
        constraints.push_back(constraint);

    // All the constraints are activated together in a single call.
    LayoutConstraint::activate(constraints);
}

// Orientation --------------------------------------------------------------------------------------------

void CapturePreview::defineRotation(int64_t orientation)
{
    // Out-of-range values keep the previous orientation, so m_orientation always stays between 1
    // and 4.
    if (orientation >= 1 && orientation <= 4)
        m_orientation = orientation;
}

void CapturePreview::setOrientation(int64_t orientation) { defineRotation(orientation); }

AffineTransform CapturePreview::getTransformForCurrentOrientation() const
{
    return previewgeometry::transformForOrientation(m_orientation);
}

AffineTransform CapturePreview::getTransformBackForCurrentOrientation() const
{
    return previewgeometry::transformBackForOrientation(m_orientation);
}

// The preview uses the reverse turn, the same one the holder takes when the boxes leave the
// preview.
AffineTransform CapturePreview::getTransformForPreview() const { return getTransformBackForCurrentOrientation(); }

void CapturePreview::moveControlsToPreview(bool toPreview, const std::vector<std::shared_ptr<ui::View>>& boxes,
                                           const ui::View& vholder)
{
    // The boxes stay in their holder, which spans the whole screen and cuts nothing: the preview image view cuts
    // its picture to the aspect, so a box handed to it would lose what lies beyond the preview, its close corner
    // with it. Each box turns where it stands, under the finger that placed it, and keeps its place among the
    // holder's views (the white-balance view stays over the boxes).
    for (const auto& box : boxes) {
        // A box from anywhere else is moved into the holder; one already there is left in place,
        // so its order among the holder's subviews does not change.
        if (box->superview() != m_mconHolder.get())
            m_mconHolder->addSubview(box);
        box->setTransform(getTransformForCurrentOrientation());
    }
    // With true, the holder keeps whatever transform and frame it already has.
    if (toPreview)
        return;
    // With false, the holder takes the turn back for the stored orientation and then a frame of
    // vholder's size at the origin.
    m_mconHolder->setTransform(getTransformBackForCurrentOrientation());
    m_mconHolder->setFrame({0, 0, vholder.bounds().width(), vholder.bounds().height()});
}

void CapturePreview::setupCameraOrientation(const av::PhotoOutput* photoOutput)
{
    // Without a photo output, the orientation is left unchanged.
    if (!photoOutput)
        return;
    // The first connection with a video input port is used; a null one is handled by
    // setupCameraOrientationTo.
    auto connection = CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, photoOutput->connections());
    setupCameraOrientationTo(m_orientation, connection.get());
}

void CapturePreview::setupCameraOrientationOnVideoConnection(const av::VideoDataOutput* videoDataOutput, bool turboOn)
{
    if (!videoDataOutput)
        return;
    auto connection =
        CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, videoDataOutput->connections());
    // While Turbo is on, the video-data connection always gets orientation 1, whatever orientation
    // is stored.
    setupCameraOrientationTo(turboOn ? 1 : m_orientation, connection.get());
}

void CapturePreview::setupCameraOrientationTo(int64_t orientation, av::CaptureConnection* connection)
{
    // This logs the requested value beside the device's own orientation.
    zlog::info("setupCameraOrientationTo ", orientation, " ", int(ui::Device::current().orientation()));
    // A null connection, or one that cannot take a video orientation, is left unchanged.
    if (!connection || !connection->isVideoOrientationSupported())
        return;
    connection->setVideoOrientation(previewgeometry::videoOrientationForValue(orientation));
}

// Point of interest --------------------------------------------------------------------------------------

Point CapturePreview::convertToPointOfInterestFromViewCoordinates(Point viewPoint, const av::PhotoOutput* photoOutput,
                                                                  const av::CaptureDeviceInput* cameraInput) const
{
    // Mirroring comes from the photo output's video connection and stays false when there is no
    // output or no such connection.
    bool mirrored = false;
    if (photoOutput)
        if (auto connection =
                CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, photoOutput->connections()))
            mirrored = connection->isVideoMirrored();

    // The aperture is the clean-aperture size of the input's first video port; it stays empty when
    // there is no input or no video port.
    std::optional<Size> aperture;
    if (cameraInput)
        for (const auto& port : cameraInput->ports())
            if (port->mediaType() == av::MediaType::Video) {
                aperture = port->formatDescription().cleanAperture(true).size;
                break;
            }

    // Without a layer, aspect fill is assumed, the same gravity setupPreviewLayer gives.
    const av::VideoGravity gravity =
        m_previewLayer ? m_previewLayer->videoGravity() : av::VideoGravity::ResizeAspectFill;
    // The conversion measures the touch against the image view's frame size, not the screen's.
    const Point answer =
        previewgeometry::pointOfInterest(viewPoint, m_previewImage->frame().size, mirrored, gravity, aperture);
    zlog::info("{", viewPoint.x, ", ", viewPoint.y, "} {", answer.x, ", ", answer.y, "}");
    return answer;
}
