#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Turns the picture about a centre, most at the centre and not at all from the radius out.
class LumioSwirlFilter : public LumioFilter {
public:
    void setRadius(double radius) { m_radius.set(radius); }
    double radius() const { return m_radius.value(); }
    void setAngle(double angle) { m_angle.set(angle); }
    double angle() const { return m_angle.value(); }
    // The centre is given upright; the shader gets it mapped through the input's rotation.
    void setCenter(Point center);
    Point center() const { return m_center; }
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;

protected:
    LumioSwirlFilter();

private:
    LumioUniform<double> m_radius{*this, "radius", 0.5};
    LumioUniform<double> m_angle{*this, "angle", 1.0};
    Point m_center;
    LumioUniform<Point> m_rotatedCenter{*this, "center"};
};
