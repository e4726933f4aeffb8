#pragma once
#include "platform/ui/views/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace ui {
class Button;
class ImageView;
}

// What a point box tells its owner: the point (in the box's superview) and lock state after a drag or a lock
// press, and its closing.
class qxMovingButtonDelegate {
public:
    virtual ~qxMovingButtonDelegate() = default;
    virtual void exposureUpdated(Point point, bool locked) = 0;
    virtual void focusUpdated(Point point, bool locked) = 0;
    virtual void wbUpdated(Point point, bool locked) = 0;
    virtual void exposureClosed() = 0;
    virtual void focusClosed() = 0;
    virtual void wbClosed() = 0;
};

// A draggable box on the preview for one control (0 exposure, 1 focus, 2 white balance), with a close
// corner at the top left and a lock corner at the bottom right. Its picture shows the lock state. Main thread.
class qxMovingButton : public ui::View {
public:
    static constexpr uint32_t exposure = 0;
    static constexpr uint32_t focus = 1;
    static constexpr uint32_t whiteBalance = 2;
    static constexpr int pictureTag = 1010;
    static constexpr double lockedAlpha = 0.9;
    static constexpr double unlockedAlpha = 0.5;
    static constexpr double pulseDuration = 0.2;

    static std::shared_ptr<qxMovingButton> create(const Rect& frame, uint32_t controlType);
    explicit qxMovingButton(const Rect& frame);

    uint32_t controlType() const { return m_controlType; }
    bool isLocked() const { return m_locked; }
    // Set by the owner; the picture follows.
    void lockControl() { setLocked(true); }
    void unlockControl() { setLocked(false); }

    void setDelegate(std::weak_ptr<qxMovingButtonDelegate> delegate) { m_delegate = std::move(delegate); }
    // Where the finger lifted after the last drag; the box's centre until a drag ended and after a placement.
    Point lastTouch() const;
    // The box was put at a new place: the last drag's lift point no longer tells where it is.
    void forgetLastTouch() { m_lastTouch.reset(); }
    Point relativePos() const { return m_relativePos; }
    void setRelativePos(Point point) { m_relativePos = point; }

    ui::ImageView* pictureView() const { return m_picture.get(); }
    ui::Button& lockButton() const { return *m_btnLock; }
    ui::Button& closeButton() const { return *m_btnClose; }

    void btnLockClicked();
    void btnCloseClicked();
    // The box has no plus button: a press of one would change nothing.
    void btnPlusClicked() {}

    // The last drag's lift point was in the coordinates of the superview the box has left.
    void didMoveToSuperview() override { m_lastTouch.reset(); }

    void touchesBegan(const ui::Touches& touches) override;
    void touchesMoved(const ui::Touches& touches) override;
    void touchesEnded(const ui::Touches& touches) override;

private:
    void build(uint32_t controlType);
    void setLocked(bool locked);
    void report(Point point);

    uint32_t m_controlType = 0;
    bool m_locked = false;
    Point m_startLocation;
    std::optional<Point> m_lastTouch;
    Point m_relativePos;
    std::weak_ptr<qxMovingButtonDelegate> m_delegate;
    std::shared_ptr<ui::ImageView> m_picture;
    std::shared_ptr<ui::Button> m_btnLock;
    std::shared_ptr<ui::Button> m_btnClose;
};
