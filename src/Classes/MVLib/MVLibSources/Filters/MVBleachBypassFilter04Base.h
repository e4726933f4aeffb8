#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// Bleach bypass in one pass: the colour multiplied by its own luminance in the shadows, screened with it in the
// highlights, blended with the input by the intensity (0 leaves the input unchanged, 1 is the full effect).
class MVBleachBypassFilter04Base : public LumioFilter {
public:
    // Stored through the filter's uniform table, so it reaches GL on the processing queue whatever thread sets it.
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }

protected:
    MVBleachBypassFilter04Base();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = 0;
};
