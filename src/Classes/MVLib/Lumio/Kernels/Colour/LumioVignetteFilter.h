/*
 * Declares the vignette kernel. Its four values each map straight to a uniform of the same name,
 * which the shader reads on every pixel.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Darkens (or tints) towards the edges, from a distance to the centre; alpha becomes 1.
class LumioVignetteFilter : public LumioFilter {
public:
    // The centre is in texture coordinates. The distance is measured there too, so on a frame that
    // is not square the ring is an ellipse in pixels.
    void setVignetteCenter(Point vignetteCenter) { m_vignetteCenter.set(vignetteCenter); }
    Point vignetteCenter() const { return m_vignetteCenter.value(); }
    void setVignetteColor(const LumioVector3& vignetteColor) { m_vignetteColor.set(vignetteColor); }
    const LumioVector3& vignetteColor() const { return m_vignetteColor.value(); }
    void setVignetteStart(double vignetteStart) { m_vignetteStart.set(vignetteStart); }
    double vignetteStart() const { return m_vignetteStart.value(); }
    void setVignetteEnd(double vignetteEnd) { m_vignetteEnd.set(vignetteEnd); }
    double vignetteEnd() const { return m_vignetteEnd.value(); }

protected:
    LumioVignetteFilter();

private:
    // Starts at the middle of the frame.
    LumioUniform<Point> m_vignetteCenter{*this, "vignetteCenter", Point{0.5, 0.5}};
    // Black starting colour, so the edges darken.
    LumioUniform<LumioVector3> m_vignetteColor{*this, "vignetteColor", LumioVector3{0, 0, 0}};
    // With these start and end values, pixels within 0.3 of the centre are untouched and those
    // beyond 0.75 are fully coloured.
    LumioUniform<double> m_vignetteStart{*this, "vignetteStart", 0.3};
    LumioUniform<double> m_vignetteEnd{*this, "vignetteEnd", 0.75};
};
