/*
 * Exposes the shader's endPoint (the y where the darkened layer reaches full colour) and weight
 * (the layer's alpha handed to overlayOf) as setters and getters.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Overlays the image darkened towards the top onto itself; alpha 1.
class LumioGradientOverlayFilter : public LumioFilter {
public:
    void setEndPoint(double endPoint) { m_endPoint.set(endPoint); }
    double endPoint() const { return m_endPoint.value(); }
    void setWeight(double weight) { m_weight.set(weight); }
    double weight() const { return m_weight.value(); }

protected:
    LumioGradientOverlayFilter();

private:
    LumioUniform<double> m_endPoint{*this, "endPoint", 0.5};
    LumioUniform<double> m_weight{*this, "weight", 1.0};
};
