/*
 * Declares the vignette filter's centre, colour and falloff distances; each setter keeps its value
 * for the getter and writes it to a shader uniform.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Darkens (or tints) towards the edges, from a distance to the centre; alpha becomes 1.
class LumioVignetteFilter : public LumioFilter {
public:
    void setVignetteCenter(Point vignetteCenter);
    Point vignetteCenter() const { return m_vignetteCenter; }
    void setVignetteColor(const LumioVector3& vignetteColor);
    const LumioVector3& vignetteColor() const { return m_vignetteColor; }
    // Start and end are distances in texture coordinates: pixels closer than start are unchanged,
    // and pixels beyond end take the full colour.
    void setVignetteStart(double vignetteStart);
    double vignetteStart() const { return m_vignetteStart; }
    void setVignetteEnd(double vignetteEnd);
    double vignetteEnd() const { return m_vignetteEnd; }

protected:
    LumioVignetteFilter();

private:
    // The uniform indices are −1 until the constructor looks them up.
    GLint m_vignetteCenterUniform = -1;
    Point m_vignetteCenter = {};
    GLint m_vignetteColorUniform = -1;
    LumioVector3 m_vignetteColor = {};
    GLint m_vignetteStartUniform = -1;
    double m_vignetteStart = {};
    GLint m_vignetteEndUniform = -1;
    double m_vignetteEnd = {};
};
