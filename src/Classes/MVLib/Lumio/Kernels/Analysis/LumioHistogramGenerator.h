#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Draws a histogram (LumioHistogramFilter's output) as a bar chart: the bar of each bin grows from the bottom in
// the colour of its channel, over the background colour.
class LumioHistogramGenerator : public LumioFilter {
public:
    // The uniform behind the bars (not the clear colour); (0, 0, 0, 0) at first.
    void setBackgroundColorRed(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);

protected:
    LumioHistogramGenerator();

private:
    LumioUniform<LumioVector4> m_backgroundColor{*this, "backgroundColor"};
};
