#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Turns the picture about a centre, most at the centre and not at all from the radius out.
class LumioSwirlFilter : public LumioFilter {
public:
    void setRadius(double radius);
    double radius() const { return m_radius; }
    void setAngle(double angle);
    double angle() const { return m_angle; }
    // The centre is given upright; the shader gets it mapped through the input's rotation.
    void setCenter(Point center);
    Point center() const { return m_center; }
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;

protected:
    LumioSwirlFilter();

private:
    GLint m_radiusUniform = -1;
    double m_radius = {};
    GLint m_angleUniform = -1;
    double m_angle = {};
    GLint m_centerUniform = -1;
    Point m_center;
};
