/*
 * Holds each colour twice: the full vector for the getter and a three-component uniform for the
 * shader. The three-argument setters update only the uniform.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Maps the luminance onto a ramp between two colours.
class LumioFalseColorFilter : public LumioFilter {
public:
    void setFirstColor(const LumioVector4& firstColor);
    void setFirstColorRed(GLfloat red, GLfloat green, GLfloat blue);
    const LumioVector4& firstColor() const { return m_firstColor; }
    void setSecondColor(const LumioVector4& secondColor);
    void setSecondColorRed(GLfloat red, GLfloat green, GLfloat blue);
    const LumioVector4& secondColor() const { return m_secondColor; }

protected:
    LumioFalseColorFilter();

private:
    LumioVector4 m_firstColor = {};
    LumioUniform<LumioVector3> m_firstColorRGB{*this, "firstColor"};
    LumioVector4 m_secondColor = {};
    LumioUniform<LumioVector3> m_secondColorRGB{*this, "secondColor"};
};
