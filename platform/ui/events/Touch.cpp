/*
 * Locations are stored in window coordinates and converted to a view only when both the window and
 * the view are known.
 */
#include "platform/ui/events/Touch.h"

#include "platform/ui/app/Window.h"

namespace ui {

Point Touch::locationInView(const View* view) const
{
    return m_window && view ? m_window->convertPointTo(m_location, view) : m_location;
}

Point Touch::previousLocationInView(const View* view) const
{
    return m_window && view ? m_window->convertPointTo(m_previousLocation, view) : m_previousLocation;
}

}
