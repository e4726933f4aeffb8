#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Pushes bluish pixels to blue and the others to orange.
class LumioFullPolarizerFilter : public LumioFilter {
public:
    void setIntensity(double intensity) { m_intensity.set(intensity); }
    double intensity() const { return m_intensity.value(); }

protected:
    LumioFullPolarizerFilter();

private:
    LumioUniform<double> m_intensity{*this, "intensity", 1.2};
};
