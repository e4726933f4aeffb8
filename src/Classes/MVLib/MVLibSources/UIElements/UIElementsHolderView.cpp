/*
 * Returns null for hits on this view itself while passTouches is set; hits on subviews stand.
 */
#include "src/Classes/MVLib/MVLibSources/UIElements/UIElementsHolderView.h"

ui::View* UIElementsHolderView::hitTest(Point point)
{
    ui::View* hit = ui::View::hitTest(point);
    return m_passTouches && hit == this ? nullptr : hit;
}
