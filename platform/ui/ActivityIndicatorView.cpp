/*
 * An activity indicator whose visibility follows its animation. It starts hidden, shows on
 * startAnimating, and hides on stopAnimating only while hidesWhenStopped is set.
 */
#include "platform/ui/ActivityIndicatorView.h"

namespace ui {

static Color defaultColor(ActivityIndicatorStyle style)
{
    // The Gray style gets gray; every other style gets white.
    return style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::whiteColor();
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : m_style(style)
    , m_color(defaultColor(style))
{
    // Sized once to the style's intrinsic size; setStyle later does not resize the frame.
    Size size = intrinsicContentSize();
    setFrame({0, 0, size.width, size.height});
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    m_style = style;
    // Changing the style resets the colour to that style's default.
    m_color = defaultColor(style);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating the view stays shown; the new setting takes effect at the next stop.
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
}

Size ActivityIndicatorView::intrinsicContentSize() const
{
    return m_style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

}
