#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Overlays the image darkened towards the top onto itself; alpha 1.
class LumioGradientOverlayFilter : public LumioFilter {
public:
    void setEndPoint(double endPoint);
    double endPoint() const { return m_endPoint; }
    void setWeight(double weight);
    double weight() const { return m_weight; }

protected:
    LumioGradientOverlayFilter();

private:
    GLint m_endPointUniform = -1;
    double m_endPoint = {};
    GLint m_weightUniform = -1;
    double m_weight = {};
};
