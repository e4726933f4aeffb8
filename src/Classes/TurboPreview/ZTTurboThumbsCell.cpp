/*
 * A thumbnail cell: a full-size picture laid over a same-size check-mark button. A tap or a
 * one-second long press toggles the button and reports the new state to a weakly held delegate.
 * setThumbInfo loads the picture and the mark from a ZTThumbInfo record.
 */
#include "src/Classes/TurboPreview/ZTTurboThumbsCell.h"

#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/events/LongPressGestureRecognizer.h"

ZTTurboThumbsCell::ZTTurboThumbsCell(const Rect& frame)
    : View(frame),
      m_bgImageView(std::make_shared<ui::ImageView>()),
      m_selectionButton(ui::Button::create(ui::ButtonType::Custom))
{
    setBackgroundColor(Color::clear());
    // Only the Selected state has an image, so an unmarked frame shows no check mark.
    m_selectionButton->setImage(ui::imageNamed("013-checkmark"), ui::ControlState::Selected);
    m_selectionButton->setBackgroundColor(Color::clear());
    m_selectionButton->setAccessibilityIdentifier("turboThumbMark");
    m_selectionButton->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { selectionButtonPressed(); });
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& recognizer) {
        // Acting only at Began toggles once per press, not again on each move or on release.
        if (recognizer.state() == ui::GestureRecognizer::State::Began)
            selectionButtonPressed();
    });
    press->setMinimumPressDuration(1.0);
    m_selectionButton->addGestureRecognizer(press);
    layer().setShadowColor(Color::white(0.67));
    layer().setShadowRadius(0);
    layer().setShadowOpacity(1.0);
    // A zero radius with a (1, 1) offset draws a hard light edge at the bottom right.
    layer().setShadowOffset({1, 1});
    // The picture lies above the button; it takes no touches, so taps still reach the button.
    m_bgImageView->setUserInteractionEnabled(false);
    addSubview(m_selectionButton);
    addSubview(m_bgImageView);
}

void ZTTurboThumbsCell::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    m_bgImageView->setFrame(b);
    m_selectionButton->setFrame(b);
    // The insets squeeze the image into the bottom-right corner. For example, in 100×80 bounds
    // they are top 45, left 65, bottom 5, right 5, which leaves a 30×30 check mark.
    m_selectionButton->setImageEdgeInsets({b.height() - checkmarkInset, b.width() - checkmarkInset, 5, 5});
}

void ZTTurboThumbsCell::setThumbInfo(std::shared_ptr<ZTThumbInfo> info)
{
    // The same record is ignored, so nothing is reloaded. A null record keeps the old picture and
    // mark.
    if (info == m_thumbInfo)
        return;
    m_thumbInfo = std::move(info);
    if (!m_thumbInfo)
        return;
    setSelected(m_thumbInfo->selected);
    auto picture = Image::withContentsOfFile(m_thumbInfo->thumbPath);
    // A missing or unreadable file shows an empty image instead of the previous frame.
    m_bgImageView->setImage(picture ? *picture : Image());
}

void ZTTurboThumbsCell::resetSelectionButton()
{
    m_selectionButton->setSelected(false);
    m_selectionButton->setImage(Image(), ui::ControlState::Normal);
    // Both images are cleared, so no check mark is drawn even once the button is selected again.
    m_selectionButton->setImage(Image(), ui::ControlState::Selected);
}

void ZTTurboThumbsCell::selectionButtonPressed()
{
    m_selectionButton->setSelected(!m_selectionButton->isSelected());
    // Reports the state after the toggle; with no live delegate the toggle stays purely visual.
    if (auto delegate = m_delegate.lock())
        delegate->thumbCellDidSelect(*this, m_selectionButton->isSelected());
}
