/*
 * Builds the blur pane from two parts: a content subview that fills the bounds, set at
 * construction and again at every layout, and a fixed tint colour picked by the blur style.
 */
#include "platform/ui/views/VisualEffectView.h"

namespace ui {

VisualEffectView::VisualEffectView(BlurEffectStyle style, const Rect& frame)
    : View(frame), m_style(style), m_contentView(std::make_shared<View>(Rect{{0, 0}, frame.size}))
{
    m_contentView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    addSubview(m_contentView);
}

Color VisualEffectView::tint() const
{
    switch (m_style) {
    case BlurEffectStyle::ExtraLight: return Color::white(0.97, 0.8);
    case BlurEffectStyle::Light: return Color::white(1, 0.6);
    case BlurEffectStyle::Dark: return Color::white(0.11, 0.73);
    case BlurEffectStyle::Regular: return Color::white(0.8, 0.6);
    case BlurEffectStyle::Prominent: return Color::white(0.9, 0.7);
    }
    // Reached only when m_style holds a value outside the listed enumerators.
    return Color::white(0.5, 0.5);
}

void VisualEffectView::layoutSubviews()
{
    View::layoutSubviews();
    // The frame is set after the base constraint pass, so the content view ends up filling the
    // bounds.
    m_contentView->setFrame(bounds());
}

}
