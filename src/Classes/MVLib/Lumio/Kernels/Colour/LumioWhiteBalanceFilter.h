#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Warms or cools the picture from a colour temperature in kelvin (neutral 5000) and shifts its tint.
class LumioWhiteBalanceFilter : public LumioFilter {
public:
    void setTemperature(GLint kelvin);
    GLint temperature() const { return m_temperature; }
    void setTint(GLint tint);
    GLint tint() const { return m_tint; }

protected:
    LumioWhiteBalanceFilter();

private:
    GLint m_temperature = 0;
    GLint m_tint = 0;
    LumioUniform<GLfloat> m_temperatureShift{*this, "temperature"};
    LumioUniform<GLfloat> m_tintShift{*this, "tint"};
};
