#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Adds the brightness to every colour component.
class LumioBrightnessFilter : public LumioFilter {
public:
    void setBrightness(double brightness);
    double brightness() const { return m_brightness; }

protected:
    LumioBrightnessFilter();

private:
    GLint m_brightnessUniform = -1;
    double m_brightness = {};
};
