#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The shared part of the distortions that work around a centre: `center` given upright and sent mapped through
// the input's rotation (again when the rotation changes); `radius`, `scale` and `aspectRatio` for the kernels whose
// shaders declare them (absent uniforms ignore their values). With `followsInputAspectRatio` the aspect ratio
// (height over width) is set from each new input size, so that radii are circles in pixels.
class LumioCenteredDistortionFilter : public LumioFilter {
public:
    void setCenter(Point center);
    Point center() const { return m_center; }
    void setRadius(double radius) { m_radius.set(radius); }
    double radius() const { return m_radius.value(); }
    void setScale(double scale) { m_scale.set(scale); }
    double scale() const { return m_scale.value(); }
    void setAspectRatio(double aspectRatio) { m_aspectRatio.set(aspectRatio); }
    double aspectRatio() const { return m_aspectRatio.value(); }

    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioCenteredDistortionFilter(const std::string& fragmentShader, bool followsInputAspectRatio);

private:
    Point m_center;
    LumioUniform<Point> m_rotatedCenter{*this, "center"};
    LumioUniform<double> m_radius{*this, "radius", 0.0, nullptr, LumioUniformUse::Optional};
    LumioUniform<double> m_scale{*this, "scale", 0.0, nullptr, LumioUniformUse::Optional};
    LumioUniform<double> m_aspectRatio{*this, "aspectRatio", 1.0, nullptr, LumioUniformUse::Optional};
    bool m_followsInputAspectRatio = false;
};
