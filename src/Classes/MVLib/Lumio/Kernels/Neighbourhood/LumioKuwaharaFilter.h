#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Kuwahara smoothing: each pixel takes the mean of the least varied of the four quadrants around it, with a fixed
// step of (1/768, 1/1024) whatever the picture's size.
class LumioKuwaharaFilter : public LumioFilter {
public:
    // Radii above 10 sample as 10: a shader loop needs a fixed bound.
    void setRadius(unsigned radius);
    unsigned radius() const { return m_radius; }

protected:
    LumioKuwaharaFilter();

private:
    unsigned m_radius = 0;
    LumioUniform<GLint> m_sampledRadius{*this, "radius"};
};
