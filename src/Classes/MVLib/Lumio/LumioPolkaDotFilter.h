#pragma once
#include "src/Classes/MVLib/Lumio/LumioPixellateFilter.h"

// Coloured round dots on black: one per cell, in the colour at the cell's centre, dotScaling of the cell wide.
class LumioPolkaDotFilter : public LumioPixellateFilter {
public:
    void setDotScaling(double dotScaling);
    double dotScaling() const { return m_dotScaling; }

protected:
    LumioPolkaDotFilter();

private:
    GLint m_dotScalingUniform = -1;
    double m_dotScaling = 0;
};
