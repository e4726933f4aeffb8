/*
 * Fills the path in the fill color, skipping empty paths and transparent colors; for coverage, it
 * only adds the path to the context.
 */
#include "platform/ui/views/ShapeLayer.h"

#include "platform/graphics/BitmapContext.h"

namespace ui {

void ShapeLayer::drawInContext(BitmapContext& context) const
{
    if (m_path.isEmpty() || m_fillColor.alpha <= 0)
        return;
    context.setFillColor(m_fillColor);
    context.beginPath();
    m_path.addToContext(context);
    context.fillPath();
}

void ShapeLayer::addCoverageToContext(BitmapContext& context) const { m_path.addToContext(context); }

}
