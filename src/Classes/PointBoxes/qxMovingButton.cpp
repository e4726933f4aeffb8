/*
 * Builds and drives a draggable point box. create makes the view, then build adds the picture, the
 * lock corner and the close corner. The corners call back through weak pointers. A drag moves the
 * frame while keeping the finger's offset from the frame origin that was found at touch start. On
 * lift, the drag stores the point and passes it to the delegate with the lock state. The lock
 * corner flips the lock, pulses the picture and reports the last touch; the close corner tells the
 * delegate and removes the box from its superview.
 */
#include "src/Classes/PointBoxes/qxMovingButton.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ViewAnimation.h"

#include <array>

namespace {

// Picture names for each control type, indexed by controlType: the unlocked name becomes the
// normal image and the locked name the highlighted image.
struct Pictures {
    const char* unlocked;
    const char* locked;
};
constexpr std::array<Pictures, 3> pictures = {{
    {"019-exposure-unlocked.png", "019-exposure-locked.png"},
    {"020-focus-unlocked.png", "020-focus-locked.png"},
    {"032-white-balance-unlocked", "032-white-balance-locked"},
}};

// Close corner in the box's own coordinates; it starts 11 points above and to the left of the
// origin, so its tap area reaches past the top-left corner.
const Rect closeArea{-11, -11, 36, 36};
// The lock corner's origin sits this far in from the right and bottom edges; e.g. a 100x100 box
// puts it at (67, 67).
constexpr double lockAreaInset = 33;
// Added to the lock picture's width and height to widen the lock corner's tap area.
constexpr double lockAreaPadding = 20;
// The fraction of its width that the picture shrinks to in the first half of the lock pulse.
constexpr double pulseScale = 0.75;

}

// build needs shared_from_this, which works only once a shared_ptr owns the box; a box made with
// the constructor alone has no picture or buttons.
std::shared_ptr<qxMovingButton> qxMovingButton::create(const Rect& frame, uint32_t controlType)
{
    auto box = std::make_shared<qxMovingButton>(frame);
    box->build(controlType);
    return box;
}

qxMovingButton::qxMovingButton(const Rect& frame) : ui::View(frame) {}

void qxMovingButton::build(uint32_t controlType)
{
    m_controlType = controlType;
    const char* names[] = {"exposureBox", "focusBox", "whiteBalanceBox"};
    // Types 0 to 2 get their own identifier; any other type gets "pointBox" and, below, no
    // picture.
    const std::string name = controlType < pictures.size() ? names[controlType] : "pointBox";
    setAccessibilityIdentifier(name);
    // The buttons' actions hold only this weak pointer, so the buttons the box owns do not keep
    // the box alive, and a press after the box is gone does nothing.
    std::weak_ptr<qxMovingButton> weak = std::static_pointer_cast<qxMovingButton>(shared_from_this());

    m_btnClose = ui::Button::create(ui::ButtonType::Custom, closeArea);
    m_btnClose->setAccessibilityIdentifier(name + ".close");
    m_btnClose->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto box = weak.lock())
            box->btnCloseClicked();
    });

    // Only the size of the lock picture is used, to size the lock corner's tap area; the pad image
    // is chosen by device.
    const Size lockPicture =
        ui::imageNamed(ui::Device::current().isPad() ? "153-unlocked@2x.png" : "153-unlocked.png").size();
    const Rect bounds = this->bounds();
    m_btnLock = ui::Button::create(ui::ButtonType::Custom,
                                   {bounds.width() - lockAreaInset, bounds.height() - lockAreaInset,
                                    lockPicture.width + lockAreaPadding, lockPicture.height + lockAreaPadding});
    m_btnLock->setAccessibilityIdentifier(name + ".lock");
    m_btnLock->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto box = weak.lock())
            box->btnLockClicked();
    });

    // Without a picture, setLocked and the pulse skip their view work, but the lock state and the
    // delegate reports still work.
    if (controlType < pictures.size()) {
        m_picture = std::make_shared<ui::ImageView>(frame());
        m_picture->setImage(ui::imageNamed(pictures[controlType].unlocked));
        m_picture->setHighlightedImage(ui::imageNamed(pictures[controlType].locked));
        m_picture->setTag(pictureTag);
        m_picture->setCenter({bounds.width() / 2, bounds.height() / 2});
        // m_locked still has its default of false here, so a new box starts at the unlocked alpha.
        m_picture->setAlpha(m_locked ? lockedAlpha : unlockedAlpha);
        addSubview(m_picture);
    }
    // Added after the picture so the buttons lie above it.
    addSubview(m_btnLock);
    addSubview(m_btnClose);
}

// Falls back to the centre when no lift point is kept: before any drag, after forgetLastTouch, and
// after a move to a new superview.
Point qxMovingButton::lastTouch() const { return m_lastTouch.value_or(center()); }

// Changes only the state and the picture and tells the delegate nothing, unlike btnLockClicked.
void qxMovingButton::setLocked(bool locked)
{
    m_locked = locked;
    if (!m_picture)
        return;
    m_picture->setHighlighted(locked);
    m_picture->setAlpha(locked ? lockedAlpha : unlockedAlpha);
}

void qxMovingButton::btnLockClicked()
{
    setLocked(!m_locked);
    if (m_picture) {
        ui::ImageView& picture = *m_picture;
        // Touches on the picture stay off during the pulse; the last completion turns them back on
        // if the picture still exists.
        picture.setUserInteractionEnabled(false);
        const Point centre = picture.center();
        const double width = float(picture.bounds().width());
        std::weak_ptr<ui::ImageView> weak = m_picture;
        // Two chained animations, each pulseDuration long, shrink then regrow the picture about
        // the same centre; e.g. a 60-point-wide picture goes to 45x45 and back to 60x60.
        ui::animate(
            pulseDuration,
            [&] {
                picture.setBounds({0, 0, width * pulseScale, width * pulseScale});
                picture.setCenter(centre);
            },
            [weak, width, centre](bool) {
                // The second step captures only a weak pointer and copies, because the picture may
                // be gone by the time it runs.
                ui::animate(
                    pulseDuration,
                    [weak, width, centre] {
                        if (auto picture = weak.lock()) {
                            picture->setBounds({0, 0, width, width});
                            picture->setCenter(centre);
                        }
                    },
                    [weak](bool) {
                        if (auto picture = weak.lock())
                            picture->setUserInteractionEnabled(true);
                    });
            });
    }
    // Reports the state after the toggle at lastTouch, so a box that was never dragged reports its
    // centre.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    switch (m_controlType) {
    case focus: delegate->focusUpdated(lastTouch(), m_locked); break;
    case whiteBalance: delegate->wbUpdated(lastTouch(), m_locked); break;
    default: delegate->exposureUpdated(lastTouch(), m_locked); break;
    }
}

void qxMovingButton::btnCloseClicked()
{
    auto self = shared_from_this();   // the owner may drop the box while it is told
    if (m_picture)
        m_picture->setHighlighted(!m_picture->isHighlighted());
    if (auto delegate = m_delegate.lock()) {
        switch (m_controlType) {
        case exposure: delegate->exposureClosed(); break;
        case whiteBalance: delegate->wbClosed(); break;
        default: delegate->focusClosed(); break;
        }
    }
    // Done last, so the delegate is told while the box is still in its superview.
    removeFromSuperview();
}

void qxMovingButton::touchesBegan(const ui::Touches& touches)
{
    if (touches.empty() || !superview())
        return;
    const Point location = touches.front()->locationInView(superview());
    // Keeps the finger's offset from the frame origin in superview coordinates, so a drag does not
    // make the box jump; e.g. a frame at (100, 200) and a touch at (130, 215) store (30, 15).
    m_startLocation = {location.x - frame().x(), location.y - frame().y()};
}

void qxMovingButton::touchesMoved(const ui::Touches& touches)
{
    if (touches.empty() || !superview())
        return;
    const Point location = touches.front()->locationInView(superview());
    Rect moved = frame();
    // Only the origin changes; continuing the example, a finger at (150, 240) puts the origin at
    // (120, 225).
    moved.origin = {location.x - m_startLocation.x, location.y - m_startLocation.y};
    setFrame(moved);
}

void qxMovingButton::touchesEnded(const ui::Touches& touches)
{
    if (touches.empty() || !superview())
        return;
    // touchesMoved reports nothing, so the delegate hears of a drag only here, in superview
    // coordinates.
    m_lastTouch = touches.front()->locationInView(superview());
    report(*m_lastTouch);
}

// Maps the control type to a delegate call; any type other than exposure or white balance goes to
// focusUpdated. Does nothing once the delegate is gone.
void qxMovingButton::report(Point point)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    switch (m_controlType) {
    case exposure: delegate->exposureUpdated(point, m_locked); break;
    case whiteBalance: delegate->wbUpdated(point, m_locked); break;
    default: delegate->focusUpdated(point, m_locked); break;
    }
}
