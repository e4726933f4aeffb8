#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Removes (or adds) a haze that grows along y, alpha included.
class LumioHazeFilter : public LumioFilter {
public:
    void setDistance(double distance) { m_distance.set(distance); }
    double distance() const { return m_distance.value(); }
    void setSlope(double slope) { m_slope.set(slope); }
    double slope() const { return m_slope.value(); }

protected:
    LumioHazeFilter();

private:
    LumioUniform<double> m_distance{*this, "distance", 0.2};
    LumioUniform<double> m_slope{*this, "slope", 0.0};
};
