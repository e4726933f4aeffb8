/*
 * The brightness is held as a uniform bound to the shader's brightness variable. Setting it
 * updates the uniform, and the getter reads that uniform's stored value.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Adds the brightness to every colour component.
class LumioBrightnessFilter : public LumioFilter {
public:
    void setBrightness(double brightness) { m_brightness.set(brightness); }
    double brightness() const { return m_brightness.value(); }

protected:
    LumioBrightnessFilter();

private:
    LumioUniform<double> m_brightness{*this, "brightness"};
};
