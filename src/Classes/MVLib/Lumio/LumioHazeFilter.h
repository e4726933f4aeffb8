#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Removes (or adds) a haze that grows along y, alpha included.
class LumioHazeFilter : public LumioFilter {
public:
    void setDistance(double distance);
    double distance() const { return m_distance; }
    void setSlope(double slope);
    double slope() const { return m_slope; }

protected:
    LumioHazeFilter();

private:
    GLint m_distanceUniform = -1;
    double m_distance = {};
    GLint m_slopeUniform = -1;
    double m_slope = {};
};
