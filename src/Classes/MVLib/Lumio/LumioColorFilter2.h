/*
 * Declares the tint's settings, each kept in a member for its getter beside its shader uniform
 * location.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// A colour wash that keeps each pixel's luminance.
class LumioColorFilter2 : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    void setColor(const LumioVector4& color);
    // Sets only the shader colour; color() still returns the last setColor value.
    void setColorRed(GLfloat red, GLfloat green, GLfloat blue);
    const LumioVector4& color() const { return m_color; }

protected:
    LumioColorFilter2();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
    GLint m_filterColorUniform = -1;
    LumioVector4 m_color = {};
};
