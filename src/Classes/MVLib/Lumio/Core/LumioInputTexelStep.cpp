/*
 * Sets texWidth and texHeight to the reciprocal of a new, non-empty input size: a 640 x 480 input
 * gives 1/640 and 1/480.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioInputTexelStep.h"

void LumioInputTexelStep::inputSizeChanged(Size previous, Size current)
{
    if (current == previous || current.isEmpty())
        return;
    m_texWidth.set(GLfloat(1 / current.width));
    m_texHeight.set(GLfloat(1 / current.height));
}
