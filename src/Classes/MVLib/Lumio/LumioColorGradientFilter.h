#pragma once
#include "src/Classes/MVLib/Lumio/LumioTintFilter.h"

// A radial glow of the filter colour from the top centre, laid on by the overlay blend; alpha 1.
class LumioColorGradientFilter : public LumioTintFilter {
public:
    void setEndPoint(double endPoint);
    double endPoint() const { return m_endPoint; }

protected:
    LumioColorGradientFilter();

private:
    GLint m_endPointUniform = -1;
    double m_endPoint = {};
};
