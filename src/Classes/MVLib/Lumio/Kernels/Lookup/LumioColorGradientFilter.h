#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTintFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A radial glow of the filter colour from the top centre, laid on by the overlay blend; alpha 1.
class LumioColorGradientFilter : public LumioTintFilter {
public:
    void setEndPoint(double endPoint) { m_endPoint.set(endPoint); }
    double endPoint() const { return m_endPoint.value(); }

protected:
    LumioColorGradientFilter();

private:
    LumioUniform<double> m_endPoint{*this, "endPoint", 0.5};
};
