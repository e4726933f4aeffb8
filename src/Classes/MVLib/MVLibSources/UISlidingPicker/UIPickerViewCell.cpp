/*
 * Builds a picker cell's stacked views and turns its gestures into delegate notices. Construction
 * takes two steps: the gesture handlers capture a weak pointer to the cell, which can only be made
 * once a shared owner exists. A single tap is classified by where it lands (remove corner, play
 * picture, or the rest of the thumbnail). A second tap on the same target within the double-tap
 * interval becomes a double tap. A long press reports once, when it begins. The selection badge
 * lives as a tagged subview of the content view, and `hitTest` lets the remove picture's touch
 * area win over the views stacked above it.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/events/LongPressGestureRecognizer.h"
#include "platform/ui/events/TapGestureRecognizer.h"

using namespace ui;

std::shared_ptr<UIPickerViewCell> UIPickerViewCell::create(const Rect& frame, float titleHeight, float aspect)
{
    // `build` runs after the shared pointer exists because it calls `shared_from_this`, which
    // cannot work inside the constructor.
    auto cell = std::shared_ptr<UIPickerViewCell>(new UIPickerViewCell(frame, titleHeight, aspect));
    cell->build(titleHeight, aspect);
    return cell;
}

UIPickerViewCell::UIPickerViewCell(const Rect& frame, float, float) : View(frame) {}

void UIPickerViewCell::build(float titleHeight, float aspect)
{
    // `h` is the thumbnail's height: the cell's height without the title strip.
    const double w = bounds().width(), t = titleHeight, h = bounds().height() - t;
    setExclusiveTouch(true);
    setBackgroundColor(Color::clear());

    Rect thumb{0, 0, w, h};
    float r = float(w / h);
    // Fits the thumbnail to `aspect` inside w×h and centres it. Example: w 200, h 100 (r = 2) with
    // aspect 1 gives width 100 at x 50. With aspect 4 it gives height 50 at y 25. With no aspect,
    // or one equal to r, the thumbnail fills w×h.
    if (aspect > 0 && aspect != r) {
        if (r > aspect)
            thumb.size.width = w * aspect / r;
        else
            thumb.size.height = h * r / aspect;
        thumb.origin = {(w - thumb.width()) / 2, (h - thumb.height()) / 2};
    }
    const uint32_t fill = Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight;
    m_imageView = std::make_shared<ImageView>(thumb);
    m_imageView->setContentMode(ContentMode::ScaleAspectFill);
    m_imageView->setBackgroundColor(Color::black());
    m_imageView->setClipsToBounds(true);
    m_imageView->setUserInteractionEnabled(true);
    m_imageView->setAutoresizingMask(fill);
    m_contentView = std::make_shared<View>(thumb);
    m_contentView->setBackgroundColor(Color::clear());
    m_contentView->setClipsToBounds(true);
    m_contentView->setAutoresizingMask(fill);
    m_selectionImageView = std::make_shared<ImageView>(thumb);
    m_selectionImageView->setBackgroundColor(Color::clear());
    m_selectionImageView->setClipsToBounds(true);
    m_selectionImageView->setContentMode(ContentMode::ScaleToFill);
    m_selectionImageView->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleTopMargin);
    m_selectionImageView->setUserInteractionEnabled(false);
    addSubview(m_imageView);
    addSubview(m_contentView);
    addSubview(m_selectionImageView);

    // The play picture starts out hidden and as large as the thumbnail; its real frame is set when
    // the picker updates the cell.
    m_playImageView = std::make_shared<ImageView>(Rect{0, 0, w, h});
    m_playImageView->setAutoresizingMask(Autoresizing::FlexibleRightMargin | Autoresizing::FlexibleTopMargin);
    m_playImageView->setContentMode(ContentMode::ScaleToFill);
    m_playImageView->setBackgroundColor(Color::clear());
    m_playImageView->setClipsToBounds(true);
    m_playImageView->setHidden(true);
    double removeSide = Device::current().isPad() ? 44 : 26;
    // 44 points square on iPad, 26 on phones.
    m_closeImageView = std::make_shared<ImageView>(Rect{40, 40, removeSide, removeSide});
    m_closeImageView->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleBottomMargin);
    m_closeImageView->setContentMode(ContentMode::ScaleToFill);
    m_closeImageView->setBackgroundColor(Color::clear());
    m_closeImageView->setHidden(true);
    // A finger (or a script) aimed at it reaches it (see hitTest); the cell's tap decides what it does.
    m_closeImageView->setUserInteractionEnabled(true);
    // As subviews of the thumbnail, the play and remove pictures have frames in thumbnail
    // coordinates, the space that `onSingleTap` and `removeTouchArea` test taps in.
    m_imageView->addSubview(m_playImageView);
    m_imageView->addSubview(m_closeImageView);

    if (t > 0) {
        // The strip sits below the thumbnail, and its font is 2 points smaller than the strip's
        // height.
        m_titleLabel = std::make_shared<Label>(Rect{0, h, w, t});
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setTextColor(Color::black());
        m_titleLabel->setFont(Font::named("TradeGothicLTCom-Cn18", t - 2));
        m_titleLabel->setBackgroundColor(Color::clear());
        addSubview(m_titleLabel);
    }

    // The content view lies over the thumbnail, so the gestures sit on the cell itself.
    std::weak_ptr<UIPickerViewCell> weak = std::static_pointer_cast<UIPickerViewCell>(shared_from_this());
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->onSingleTap(recognizer);
    });
    auto longPress = std::make_shared<LongPressGestureRecognizer>([weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->onLongTap(recognizer);
    });
    // The tap waits for the long press to fail, so a long press never also toggles the selection.
    tap->requireGestureRecognizerToFail(longPress);
    addGestureRecognizer(tap);
    addGestureRecognizer(longPress);
    // Creates the badge now, so the cell shows the unselected badge from the start.
    updateSelected();
}

void UIPickerViewCell::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateSelected();
}

void UIPickerViewCell::updateSelected()
{
    // If the badge is missing, a new one is made in the content view's bottom-right corner: 80
    // points on iPad, 40 on phones. On a 100×100 phone thumbnail it sits at 60,60. The check
    // against the content view itself keeps that view from being taken for the badge.
    auto* badge = dynamic_cast<ImageView*>(m_contentView->viewWithTag(badgeTag));
    if (!badge || badge == m_contentView.get()) {
        double side = Device::current().isPad() ? 80 : 40;
        Rect bounds = m_contentView->bounds();
        auto made = std::make_shared<ImageView>(Rect{bounds.maxX() - side, bounds.maxY() - side, side, side});
        made->setTag(badgeTag);
        made->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleTopMargin);
        m_contentView->addSubview(made);
        badge = made.get();
    }
    badge->setImage(imageNamed(m_selected ? "round_check" : "round_empty"));
}

void UIPickerViewCell::setShowActionMenu(bool show)
{
    if (show == m_showActionMenu)
        return;
    m_showActionMenu = show;
    updateControls();
}

void UIPickerViewCell::updateControls()
{
    // The overlays are made transparent rather than hidden, so the hidden flags that `onSingleTap`
    // tests still tell whether a video or a remove button is present. `hitTest` skips a
    // transparent remove picture.
    double alpha = m_showActionMenu ? 0 : 1;
    m_playImageView->setAlpha(alpha);
    m_closeImageView->setAlpha(alpha);
}

template<typename Event>
void UIPickerViewCell::tell(Event event)
{
    // A delegate that has gone away receives nothing, and the event is lost.
    if (auto delegate = m_delegate.lock())
        ((*delegate).*event)(*this);
}

void UIPickerViewCell::performAction() { tell(&UIPickerViewCellDelegate::actionCell); }
void UIPickerViewCell::performMode() { tell(&UIPickerViewCellDelegate::modeCell); }
void UIPickerViewCell::performRemove() { tell(&UIPickerViewCellDelegate::removeCell); }
void UIPickerViewCell::selectItem() { tell(&UIPickerViewCellDelegate::selectCell); }
void UIPickerViewCell::toggleSelectItem() { tell(&UIPickerViewCellDelegate::toggleSelectCell); }
void UIPickerViewCell::showMenu() { tell(&UIPickerViewCellDelegate::showMenu); }

void UIPickerViewCell::onSingleTap(GestureRecognizer& recognizer)
{
    if (recognizer.state() != GestureRecognizer::State::Ended)
        return;
    // A delegate may take the cell off screen; the extra reference keeps the cell alive until this
    // method returns.
    auto keepAlive = shared_from_this();   // a delegate may take the cell off screen
    // While the action menu shows and the cell is not selecting, a tap either opens the menu (if
    // any control is present) or toggles. Such taps never take part in double taps.
    if (m_showActionMenu && !m_selecting) {
        if (!m_closeImageView->isHidden() || !m_playImageView->isHidden())
            showMenu();
        else
            toggleSelectItem();
        return;
    }
    const Point location = recognizer.locationInView(m_imageView.get());
    LastAction touched = LastAction::Toggle;
    // The remove corner is tested before the play picture. The play picture gets a 10-point margin
    // on each side, the remove picture only 1.
    if (!m_closeImageView->isHidden() && removeTouchArea().contains(location))
        touched = LastAction::Remove;
    else if (!m_playImageView->isHidden()
             && m_playImageView->frame().insetBy(-playHitMargin, -playHitMargin).contains(location))
        touched = LastAction::Action;
    double now = dispatch::RunLoop::main().now();
    // A second tap makes a double tap only where the first one landed: a tap on the corner just after one on
    // the thumbnail is the corner's own.
    if (m_lastAction == touched && now - m_lastActionTime < doubleTapInterval) {
        // The first tap has already run its single-tap event. Example on the thumbnail: a tap at
        // 1.0 s toggles, and a tap at 1.3 s sends action and then select. Clearing the last action
        // makes a third tap start over.
        LastAction first = m_lastAction;
        m_lastAction = LastAction::None;
        switch (first) {
        case LastAction::Action: selectItem(); break;
        case LastAction::Toggle:
            performAction();
            selectItem();
            break;
        case LastAction::Remove: performRemove(); break;
        case LastAction::None: break;
        }
        return;
    }
    m_lastActionTime = now;
    m_lastAction = touched;
    switch (touched) {
    case LastAction::Remove: performRemove(); break;
    case LastAction::Action: performAction(); break;
    case LastAction::Toggle: toggleSelectItem(); break;
    case LastAction::None: break;
    }
}

Rect UIPickerViewCell::removeTouchArea() const
{
    // Only just around the picture: the rest of the thumbnail selects, and a tap a few points off the corner
    // button is meant for the thumbnail.
    return m_closeImageView->frame().insetBy(-removeHitMargin, -removeHitMargin);
}

// The remove button picture lies under the content view: its whole touch area reaches it.
View* UIPickerViewCell::hitTest(Point point)
{
    // Takes effect only when the normal hit test lands inside the cell at all. The point is
    // converted to thumbnail coordinates, the same space `removeTouchArea` uses.
    View* hit = View::hitTest(point);
    if (!hit || m_closeImageView->isHidden() || m_closeImageView->alpha() < 0.01)
        return hit;
    return removeTouchArea().contains(convertPointTo(point, m_imageView.get())) ? m_closeImageView.get() : hit;
}

Rect UIPickerViewCell::controlRectForCellRect(const Rect& cellRect, const Image& image, bool alignLeft,
                                              double titleHeight)
{
    // Example: a 100×80 cell and a 30×20 picture, right-aligned on a phone with no title, give
    // height 48, width 72 and origin (26, 30). With no image the rectangle is square.
    const double height = cellRect.height() * 0.6;
    const Size size = image ? image.size() : Size{1, 1};
    const double width = size.height > 0 ? height * size.width / size.height : height;
    const double g = Device::current().isPad() ? 4 : 2;
    return {alignLeft ? g : cellRect.width() - width - g, cellRect.height() - height - g - titleHeight, width, height};
}

void UIPickerViewCell::onLongTap(GestureRecognizer& recognizer)
{
    // Reports only at the start of the press, so one press sends one event.
    if (recognizer.state() == GestureRecognizer::State::Began)
        performMode();
}
