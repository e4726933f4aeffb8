/*
 * Builds and drives the capture screen's own controls: the top-row buttons, the shutter with its
 * inner disc, the library button with its count badge, and the spinner. createControls runs first,
 * on the main thread, since the other methods read the members it fills; several skip quietly when
 * a control is missing. Taps leave through the Actions callbacks. The screen calls back in to
 * animate the shutter, rotate the controls, and update the torch, the lens title, the thumbnail
 * and the badge. The shared counter m_thumbnailsShown ties thumbnails decoded in the background to
 * the last picture shown, so stale results are dropped.
 */
#include "src/Classes/Capture/CaptureControls.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "platform/ui/drawing/SystemColors.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/events/LongPressGestureRecognizer.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/LayoutConstraint.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/AnalyticsEvents.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr double shutterSide = 70;
constexpr double libraryButtonSide = 50;
constexpr double badgeSide = 24;
constexpr double badgeCornerRadius = 12;
constexpr double badgeTextPadding = 10;
constexpr double spinnerSide = 35;

// The idle disc is 56 across, inset 7 inside the 70-point ring, and round (radius 28 = 56/2).
// Recording shrinks it to a 30-point square at 20,20 with radius 10, still centred since 20+30+20
// = 70.
const Rect shutterDiscIdleFrame{7, 7, 56, 56};
constexpr double shutterDiscIdleRadius = 28;
const Rect shutterDiscRecordingFrame{20, 20, 30, 30};
constexpr double shutterDiscRecordingRadius = 10;

// Torch states' symbols, by state 0 to 3.
constexpr std::array<const char*, 4> torchSymbols = {"bolt.slash.fill", "bolt.badge.automatic", "bolt.fill",
                                                     "bolt.badge.checkmark"};

// The pad value on a pad idiom, the phone value otherwise.
double bySize(double pad, double phone) { return isPad() ? pad : phone; }

// "%@" of a number: whole numbers without a fraction.
std::string numberText(double value)
{
    char text[32];
    // %g drops a zero fraction and keeps six significant digits: 2.0 gives "2", 2.5 gives "2.5".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}

CaptureControls::CaptureControls(Actions actions) : m_actions(std::move(actions)) {}

// Order matters: the badge is pinned to the library button, so it comes after it. The torch image
// is set only once the torch button exists, starting from FlashOff.
void CaptureControls::createControls(ui::View& root)
{
    createAndAddTorchButton(root);
    createAndAddSwitchCamButton(root);
    createManualControlView(root);
    createAndAddTELEWIDButton(root);
    createAndAddSettingsButton(root);
    createAndAddLibraryButton(root);
    m_torchState = TorchState::FlashOff;
    updateTorchButtonImage();
    createAndAddCaptureButton(root);
    createBadgeLabel(root);
}

std::shared_ptr<ui::Button> CaptureControls::makeSystemButton(ui::View& root, const char* identifier,
                                                              std::function<void()> action)
{
    // Shared set-up for the system-style buttons: white tint, placed by constraints, added to
    // root. A null action makes the tap do nothing.
    auto button = ui::Button::create(ui::ButtonType::System);
    button->setTintColor(Color::white(1));
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->setAccessibilityIdentifier(identifier);
    button->addAction(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action)
            action();
    });
    root.addSubview(button);
    return button;
}

void CaptureControls::addShadowToButton(ui::Button& button)
{
    ui::Layer& layer = button.layer();
    layer.setShadowColor(Color::black());
    layer.setShadowOffset({0, 2});
    layer.setShadowOpacity(0.5);
    layer.setShadowRadius(4);
    // Bounds masking is off because a masking layer would clip its own shadow.
    layer.setMasksToBounds(false);
}

void CaptureControls::createAndAddTorchButton(ui::View& root)
{
    m_torchButton = makeSystemButton(root, "torchButton", m_actions.torchButtonTapped);
    addShadowToButton(*m_torchButton);
}

void CaptureControls::createAndAddSwitchCamButton(ui::View& root)
{
    m_switchCameraButton = makeSystemButton(root, "switchCameraButton", m_actions.camSwitch);
    m_switchCameraButton->setImage(ui::systemSymbolImage("arrow.triangle.2.circlepath", bySize(25, 15)),
                                   ui::ControlState::Normal);
    addShadowToButton(*m_switchCameraButton);
}

void CaptureControls::createManualControlView(ui::View& root)
{
    // Made once: a second call leaves the existing button and its state alone.
    if (m_manualControlButton)
        return;
    m_manualControlButton = makeSystemButton(root, "manualControlButton", m_actions.manualControlButtonPressed);
    m_manualControlButton->setImage(ui::systemSymbolImage("plusminus", bySize(36, 18)), ui::ControlState::Normal);
    m_manualControlState = 0;
}

void CaptureControls::createAndAddTELEWIDButton(ui::View& root)
{
    m_teleWideButton = makeSystemButton(root, "teleWideButton", m_actions.teleWideButtonPressed);
    // Hidden unless m_showsTeleWideButton is already set when the button is made.
    m_teleWideButton->setHidden(!m_showsTeleWideButton);
    addShadowToButton(*m_teleWideButton);
}

void CaptureControls::createAndAddSettingsButton(ui::View& root)
{
    m_infoButton = makeSystemButton(root, "settingsButton", m_actions.showMoreView);
    m_infoButton->setImage(ui::systemSymbolImage("gearshape", bySize(28, 16)), ui::ControlState::Normal);
    addShadowToButton(*m_infoButton);
}

void CaptureControls::createAndAddLibraryButton(ui::View& root)
{
    // A 50-point square with rounded corners and a white border that opens the review. Its image
    // is filled by the thumbnail methods below; aspect-fill crops a photo to the square.
    m_libraryButton = ui::Button::create(ui::ButtonType::Custom, {0, 0, libraryButtonSide, libraryButtonSide});
    m_libraryButton->setAccessibilityIdentifier("libraryButton");
    m_libraryButton->setBackgroundColor(ui::lightGrayColor());
    m_libraryButton->layer().setCornerRadius(8);
    m_libraryButton->setClipsToBounds(true);
    m_libraryButton->layer().setBorderColor(Color::white(1));
    m_libraryButton->layer().setBorderWidth(2);
    m_libraryButton->imageView().setContentMode(ui::ContentMode::ScaleAspectFill);
    m_libraryButton->addAction(ui::ControlEvent::TouchUpInside, [action = m_actions.reviewPhotos](ui::Control&) {
        if (action)
            action();
    });
    root.addSubview(m_libraryButton);
}

void CaptureControls::createAndAddCaptureButton(ui::View& root)
{
    // A clear 70-point button whose layer draws the white ring. Border 5 and radius 35 (half the
    // side) make a full circle; the tagged disc inside is what the animations reshape.
    m_captureButton = ui::Button::create(ui::ButtonType::Custom, {0, 0, shutterSide, shutterSide});
    m_captureButton->setAccessibilityIdentifier("captureButton");
    m_captureButton->setBackgroundColor(Color::clear());
    ui::Layer& ring = m_captureButton->layer();
    ring.setBorderColor(Color::white(1));
    ring.setBorderWidth(5);
    ring.setCornerRadius(shutterSide / 2);
    ring.setShadowColor(Color::black());
    ring.setShadowOffset({0, 2});
    ring.setShadowOpacity(0.4);
    ring.setShadowRadius(4);

    auto disc = std::make_shared<ui::View>(shutterDiscIdleFrame);
    disc->setBackgroundColor(Color::white(1));
    disc->layer().setCornerRadius(shutterDiscIdleRadius);
    disc->setTag(shutterDiscTag);
    // The disc takes no touches, so taps and presses reach the button.
    disc->setUserInteractionEnabled(false);
    m_captureButton->addSubview(disc);

    // A plain tap sends stop, as does the start of a long press (see handleLongPress).
    m_captureButton->addAction(ui::ControlEvent::TouchUpInside, [action = m_actions.stop](ui::Control&) {
        if (action)
            action();
    });
    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>(
        [this](ui::GestureRecognizer& recognizer) { handleLongPress(recognizer); });
    longPress->setMinimumPressDuration(longPressDuration);
    m_captureButton->addGestureRecognizer(longPress);
    root.addSubview(m_captureButton);
}

void CaptureControls::handleLongPress(ui::GestureRecognizer& recognizer)
{
    using State = ui::GestureRecognizer::State;
    // Began sends stop. Ending or cancelling the press sends stop again only in modes 0 and 1, so
    // holding the shutter there brackets a stretch of shooting with two stop calls. In mode 2 only
    // the first is sent. The mode comes from m_shootingMode when set, else from the stored
    // setting.
    if (recognizer.state() == State::Began) {
        if (m_actions.stop)
            m_actions.stop();
    } else if (recognizer.state() == State::Ended || recognizer.state() == State::Cancelled) {
        // Only the continuous modes shoot while the shutter is held.
        const int64_t mode = m_shootingMode
            ? m_shootingMode()
            : settings::readInteger(UserDefaults::standardUserDefaults(), keys::shootingMode);
        if ((mode == 0 || mode == 1) && m_actions.stop)
            m_actions.stop();
    }
}

void CaptureControls::animateShutterDisc(double cornerRadius, const Rect& frame)
{
    // Found by tag: with no shutter or no disc there is nothing to animate.
    ui::View* disc = m_captureButton ? m_captureButton->viewWithTag(shutterDiscTag) : nullptr;
    if (!disc)
        return;
    // Colour, radius and frame change together over animationDuration, so the disc morphs between
    // circle and rounded square.
    ui::animate(animationDuration, [disc, cornerRadius, frame] {
        disc->setBackgroundColor(Color::white(1));
        disc->layer().setCornerRadius(cornerRadius);
        disc->setFrame(frame);
    });
}

void CaptureControls::animateCaptureButtonToRecordingState()
{
    animateShutterDisc(shutterDiscRecordingRadius, shutterDiscRecordingFrame);
}

void CaptureControls::animateCaptureButtonToIdleState()
{
    animateShutterDisc(shutterDiscIdleRadius, shutterDiscIdleFrame);
}

void CaptureControls::startHeartbeatAnimationOnView(ui::View& view)
{
    // Tagged as the shutter's disc is.
    ui::View* disc = view.viewWithTag(shutterDiscTag);
    if (!disc)
        return;
    // Scales the disc from 1.0 to 1.2 over 0.6 s and back again, repeating forever under the key
    // "heartbeat".
    ui::BasicAnimation pulse = ui::BasicAnimation::make("transform.scale", 1.0, 1.2, 0.6);
    pulse.autoreverses = true;
    pulse.repeatCount = ui::BasicAnimation::forever;
    pulse.timing = ui::TimingFunction::EaseInEaseOut;
    disc->layer().addAnimation(pulse, "heartbeat");
}

void CaptureControls::createBadgeLabel(ui::View& root)
{
    // A red pill, hidden until updateBadgeLabel gets a non-zero count.
    m_badgeLabel = std::make_shared<ui::Label>();
    m_badgeLabel->setAccessibilityIdentifier("badgeLabel");
    m_badgeLabel->setHidden(true);
    m_badgeLabel->setBackgroundColor(ui::redColor());
    m_badgeLabel->setTextColor(Color::white(1));
    m_badgeLabel->setTextAlignment(TextAlignment::Center);
    m_badgeLabel->setFont(Font::boldSystemFont(14));
    m_badgeLabel->layer().setCornerRadius(badgeCornerRadius);
    m_badgeLabel->setClipsToBounds(true);
    m_badgeLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(m_badgeLabel);

    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    // The width constraint is kept so updateBadgeLabel can widen the pill for longer counts. The
    // badge's centre sits on the library button's top trailing corner.
    m_badgeWidthConstraint = LayoutConstraint::fixed(*m_badgeLabel, LayoutAttribute::Width, badgeSide);
    LayoutConstraint::activate({
        m_badgeWidthConstraint,
        LayoutConstraint::fixed(*m_badgeLabel, LayoutAttribute::Height, badgeSide),
        LayoutConstraint::equal(*m_badgeLabel, LayoutAttribute::CenterX, *m_libraryButton, LayoutAttribute::Trailing),
        LayoutConstraint::equal(*m_badgeLabel, LayoutAttribute::CenterY, *m_libraryButton, LayoutAttribute::Top),
    });
    // Lays out at once so the badge has its frame before it is first shown.
    root.layoutIfNeeded();
}

std::vector<std::shared_ptr<ui::Button>> CaptureControls::topButtons() const
{
    // Holds null pointers for buttons not yet made.
    return {m_torchButton, m_switchCameraButton, m_manualControlButton, m_teleWideButton};
}

std::vector<ui::View*> CaptureControls::madeControls() const
{
    // Only the controls that exist, with nulls skipped, so callers can hide or rotate them at any
    // time. The spinner is not among them.
    std::vector<ui::View*> made;
    for (ui::View* view :
         {static_cast<ui::View*>(m_infoButton.get()), static_cast<ui::View*>(m_teleWideButton.get()),
          static_cast<ui::View*>(m_manualControlButton.get()), static_cast<ui::View*>(m_switchCameraButton.get()),
          static_cast<ui::View*>(m_torchButton.get()), static_cast<ui::View*>(m_captureButton.get()),
          static_cast<ui::View*>(m_libraryButton.get()), static_cast<ui::View*>(m_badgeLabel.get())})
        if (view)
            made.push_back(view);
    return made;
}

void CaptureControls::rotateButtonsToAngle(double radians, ui::View* countDown)
{
    // Each made control, plus the countdown view when given, rotates together over
    // rotationDuration. The transform replaces any earlier one, so an angle of 0 sets them upright
    // again.
    std::vector<ui::View*> turned = madeControls();
    if (countDown)
        turned.push_back(countDown);
    ui::animate(capturescreen::rotationDuration, [turned, radians] {
        for (ui::View* view : turned)
            view->setTransform(AffineTransform::rotation(radians));
    });
}

void CaptureControls::toggleTopButtonVisibility(bool hidden, ui::View* gridView)
{
    for (ui::View* view : madeControls())
        view->setHidden(hidden);
    // An empty badge is a red dot that says nothing: shown with the buttons only when it has a count. The count
    // may not be set at all before the screen shows (a refused camera leaves the rest of the appearance).
    if (m_badgeLabel && m_badgeCount == 0)
        m_badgeLabel->setHidden(true);
    // The grid follows the buttons only while the grid setting is on; otherwise its visibility is
    // left alone.
    if (gridView && settings::readBool(UserDefaults::standardUserDefaults(), keys::grid))
        gridView->setHidden(hidden);
}

// Activity indicator ----------------------------------------------------------------------------------------

bool CaptureControls::isActivityIndicatorAnimating() const { return m_spinner && m_spinner->isAnimating(); }

void CaptureControls::showActivityIndicator(ui::View& root, ui::View& vholder, ui::View* reviewsButton)
{
    // A second call while it spins does nothing. The spinner is made once, centred on root's
    // bounds at that moment, and kept.
    if (isActivityIndicatorAnimating())
        return;
    if (!m_spinner) {
        m_spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
        m_spinner->setFrame({0, 0, spinnerSide, spinnerSide});
        m_spinner->setHidesWhenStopped(true);
        m_spinner->setAccessibilityIdentifier("spinner");
        const Rect bounds = root.bounds();
        m_spinner->setCenter({bounds.midX(), bounds.midY()});
        root.addSubview(m_spinner);
    }
    // Touches on vholder are blocked while it spins, and the reviews button is hidden meanwhile.
    vholder.setUserInteractionEnabled(false);
    m_spinner->startAnimating();
    if (reviewsButton)
        reviewsButton->setHidden(true);
}

void CaptureControls::hideActivityIndictor(ui::View& vholder, ui::View* reviewsButton, int64_t savedPhotosCount)
{
    // Does nothing unless spinning. The reviews button comes back only when at least one photo is
    // saved.
    if (!isActivityIndicatorAnimating())
        return;
    vholder.setUserInteractionEnabled(true);
    m_spinner->stopAnimating();
    if (reviewsButton)
        reviewsButton->setHidden(savedPhotosCount < 1);
}

// Torch and lens ------------------------------------------------------------------------------------------

av::FlashMode CaptureControls::getFlashMode() const
{
    // Only auto and on map to their flash modes; every other state gives Off.
    switch (m_torchState) {
    case TorchState::FlashAuto: return av::FlashMode::Auto;
    case TorchState::FlashOn: return av::FlashMode::On;
    default: return av::FlashMode::Off;
    }
}

void CaptureControls::updateTorchButtonImage()
{
    const auto index = size_t(m_torchState);   // a Turbo choice has no picture of its own
    // A state past the four symbols leaves the image as it is.
    if (!m_torchButton || index >= torchSymbols.size())
        return;
    m_torchButton->setImage(ui::systemSymbolImage(torchSymbols[index], bySize(25, 15)), ui::ControlState::Normal);
}

double CaptureControls::getMaxOpticalZoom()
{
    auto triple = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInTripleCamera, av::MediaType::Video,
                                                   av::DevicePosition::Back);
    if (!triple) {
        zlog::info("Triple camera is not available on this device.");
        return 1;
    }
    // The list is 1.0 followed by the switch-over factors, indexed like the constituent cameras.
    // The result is the last factor over the wide camera's, computed in float. Example:
    // switch-overs 2 and 6 with the wide camera second give {1, 2, 6} and 6/2 = 3.
    std::vector<double> factors = {1.0};
    for (double factor : triple->virtualDeviceSwitchOverVideoZoomFactors())
        factors.push_back(factor);
    const auto constituents = triple->constituentDevices();
    auto wide = std::find_if(constituents.begin(), constituents.end(), [](const auto& device) {
        return device->deviceType() == av::DeviceType::BuiltInWideAngleCamera;
    });
    const size_t wideIndex = size_t(wide - constituents.begin());
    // Without a wide-angle camera (or a factor for it) nothing can be measured against it.
    if (wide == constituents.end() || wideIndex >= factors.size()) {
        zlog::info("Wide-angle camera not found.");
        return 1;
    }
    return double(float(factors.back()) / float(factors[wideIndex]));
}

void CaptureControls::updateLensSwitchButtonTitle(const av::CaptureDevice* camera)
{
    if (!m_teleWideButton)
        return;
    std::string title = "1x";
    std::string lens;
    // No camera is treated as TrueDepth, which, like any type not listed, keeps "1x" and logs
    // nothing.
    switch (camera ? camera->deviceType() : av::DeviceType::BuiltInTrueDepthCamera) {
    case av::DeviceType::BuiltInDualCamera:
        title = numberText(getMaxOpticalZoom()) + "x";
        lens = "builtInDual";
        break;
    case av::DeviceType::BuiltInDualWideCamera: lens = "builtInDualWide"; break;
    case av::DeviceType::BuiltInUltraWideCamera:
        title = "0.5x";
        lens = "UltraWide";
        break;
    case av::DeviceType::BuiltInWideAngleCamera:
        // The wide camera reads "2x" while the digital zoom is on.
        title = m_inDigital2x ? "2x" : "1x";
        lens = "Wide";
        break;
    case av::DeviceType::BuiltInTelephotoCamera:
        title = numberText(getMaxOpticalZoom()) + "x";
        lens = "Telephoto";
        break;
    default: break;
    }
    // Only the listed types log a lens; dual-wide logs but keeps "1x".
    if (!lens.empty())
        Analytics::shared().logEvent(kEventLensChanged, {{kParamLensSelection, lens}});
    // The title turns with the phone: no wider than the top row is high, so turned it stays in the row rather
    // than reaching into the preview ("0.5x" is the widest).
    const double widest = bySize(40, 26);
    double size = bySize(30, 18);
    // Shrinks the font a point at a time from 30 (pad) or 18 until the title fits 40 or 26 points,
    // stopping at 10.
    while (size > 10 && ui::measureText(title, Font::systemFont(size)).width > widest)
        size -= 1;
    m_teleWideButton->titleLabel().setFont(Font::systemFont(size));
    // The title takes the tint colour, matching the symbol buttons.
    m_teleWideButton->setTitleColor(m_teleWideButton->tintColor(), ui::ControlState::Normal);
    m_teleWideButton->setTitle(title, ui::ControlState::Normal);
}

bool CaptureControls::zoomToDigital2x(av::CaptureDevice* camera)
{
    const float maxZoom = float(getMaxOpticalZoom());
    // Refused for a camera other than the wide one, when already at 2x, or when the optical zoom
    // is above 1 but at most 2. For example, 3 allows it and 2 refuses it. A value of 1 means no
    // triple camera and still allows it.
    if (!camera || camera->deviceType() != av::DeviceType::BuiltInWideAngleCamera || m_inDigital2x
        || (maxZoom != 1 && maxZoom <= 2))
        return false;
    if (auto configuration = av::DeviceConfiguration::lock(*camera); !configuration) {
        zlog::error("Error configuring zoom: ", configuration.error().message);
        // A failed lock still returns true, but the flag and the title stay unchanged.
        return true;
    } else {
        // Ramps to digitalZoomFactor at digitalZoomRate while the configuration lock, scoped to
        // this if, is held.
        camera->rampToVideoZoomFactor(digitalZoomFactor, digitalZoomRate);
    }
    m_inDigital2x = true;
    updateLensSwitchButtonTitle(camera);
    return true;
}

bool CaptureControls::leaveDigital2x(av::CaptureDevice* camera)
{
    // Not in 2x: nothing to undo, so it counts as success.
    if (!m_inDigital2x)
        return true;
    // A zoom still ramping towards 2x (a second press right after the first) would get there under the "1x" title.
    if (camera && (camera->videoZoomFactor() != 1 || camera->isRampingVideoZoom())) {
        if (auto configuration = av::DeviceConfiguration::lock(*camera); !configuration) {
            zlog::error("Error configuring zoom: ", configuration.error().message);
            return false;
        } else {
            camera->setVideoZoomFactor(1);
        }
    }
    // The title is left as it is here.
    m_inDigital2x = false;
    return true;
}

// Library button and badge --------------------------------------------------------------------------------

void CaptureControls::updateLibraryButtonThumb()
{
    // In Turbo mode the button opens the Turbo recording, whose newest frame it shows.
    if (m_recordingThumbnail) {
        // A Turbo thumbnail wins when there is one; a null image falls through to the store's
        // photos.
        if (Image thumb = m_recordingThumbnail(); !thumb.isNull()) {
            updateLibraryButtonWithImage(thumb);
            return;
        }
    }
    // The newest photo of the whole store: the loaded photos are the group the review showed last, which an
    // import from the locked phone or a new run leaves behind.
    const std::vector<std::shared_ptr<PhotoItem>> all = PhotoManager::instance().allPhotos();
    // With no photos at all the button keeps whatever it shows.
    if (all.empty())
        return;
    // Read (made when missing) and decoded off the main thread: a photo slow or impossible to decode never holds
    // up the screen. It shows unless another picture was shown meanwhile, or the controls are gone.
    std::weak_ptr<uint64_t> shown = m_thumbnailsShown;
    dispatch::globalQueue(dispatch::Priority::High)
        .async([this, shown, before = *m_thumbnailsShown, photo = all.back()] {
            Image thumb = photo->photoThumbCreateMissing(true);
            // An image without a bitmap counts as undecodable and becomes a null image, which
            // shows as no picture.
            if (thumb && !thumb.bitmap())
                thumb = Image();
            dispatch::mainQueue().async([this, shown, before, thumb] {
                if (auto count = shown.lock(); count && *count == before)
                    updateLibraryButtonWithImage(thumb);
            });
        });
}

void CaptureControls::updateLibraryButtonWithImage(Image image)
{
    // Every call bumps the counter, even without a button, so any background thumbnail asked for
    // earlier is dropped.
    ++*m_thumbnailsShown;
    if (!m_libraryButton)
        return;
    // A null image leaves the button unpictured, and so dimmed.
    m_libraryButtonPictured = !image.isNull();
    showLibraryButtonLit();
    std::shared_ptr<ui::Layer> growing;
    if (!image.isNull()) {
        // The thumbnail grows from scale 0 to 1 on a layer over the image view. Once that time has
        // passed, the button takes the image and the layer is removed.
        growing = ui::Layer::create();
        growing->setContents(image);
        growing->setFrame(m_libraryButton->imageView().bounds());
        growing->setContentsGravity(ui::ContentsGravity::ResizeAspectFill);
        growing->setOpacity(1);
        ui::BasicAnimation appear = ui::BasicAnimation::make("transform.scale", 0, 1, thumbnailAppearDuration);
        appear.timing = ui::TimingFunction::EaseInEaseOut;
        growing->addAnimation(appear, "imageAppear");
        m_libraryButton->imageView().layer().addSublayer(growing);
    }
    // Held weakly, so the delayed step leaves alone a button that is gone.
    std::weak_ptr<ui::Button> weakButton = m_libraryButton;
    dispatch::mainQueue().after(thumbnailAppearDuration, [weakButton, growing, image] {
        if (auto button = weakButton.lock())
            button->setImage(image, ui::ControlState::Normal);
        if (growing)
            growing->removeFromSuperlayer();
    });
}

void CaptureControls::updateBadgeLabel(int64_t count)
{
    // Enablement follows the count first. A count of 0 hides the badge and, when the store is
    // empty, clears the thumbnail.
    updateLibraryButtonState(count);
    m_badgeCount = count;
    if (!m_badgeLabel)
        return;
    if (count == 0) {
        m_badgeLabel->setHidden(true);
        if (PhotoManager::instance().allPhotos().empty())
            updateLibraryButtonWithImage(Image());
        return;
    }
    m_badgeLabel->setHidden(false);
    m_badgeLabel->setText(std::to_string(count));
    const double textWidth = ui::measureText(m_badgeLabel->text(), m_badgeLabel->font()).width;
    // The text width plus 10, but at least 24: a count measuring 26 points wide gives 36.
    m_badgeWidthConstraint->setConstant(std::max(badgeSide, textWidth + badgeTextPadding));
    m_badgeLabel->layer().setCornerRadius(badgeCornerRadius);
}

void CaptureControls::updateLibraryButtonState(int64_t count)
{
    if (!m_libraryButton)
        return;
    // Disabled at 0; any other count enables it.
    m_libraryButton->setEnabled(count != 0);
    showLibraryButtonLit();
}

void CaptureControls::showLibraryButtonLit()
{
    // Lit only with a picture: the first photo's thumbnail is still being made when its count shows, and a lit
    // button without one is a grey square.
    m_libraryButton->setAlpha(m_libraryButton->isEnabled() && m_libraryButtonPictured ? 1.0 : 0.5);
}
