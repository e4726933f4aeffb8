#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Film grain: a pseudo-random offset per pixel and channel, from its position and colour.
class LumioGrainFilter : public LumioFilter {
public:
    void setIntensity(double intensity) { m_intensity.set(intensity); }
    double intensity() const { return m_intensity.value(); }

protected:
    LumioGrainFilter();

private:
    LumioUniform<double> m_intensity{*this, "intensity", 0.2};
};
