#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// The shared part of the distortions that work around a centre: `center` given upright and sent mapped through
// the input's rotation (again when the rotation changes); `radius`, `scale` and `aspectRatio` for the kernels whose
// shaders declare them (absent uniforms ignore their values). With `followsInputAspectRatio` the aspect ratio
// (height over width) is set from each new input size, so that radii are circles in pixels.
class LumioCenteredDistortionFilter : public LumioFilter {
public:
    void setCenter(Point center);
    Point center() const { return m_center; }
    void setRadius(double radius);
    double radius() const { return m_radius; }
    void setScale(double scale);
    double scale() const { return m_scale; }
    void setAspectRatio(double aspectRatio);
    double aspectRatio() const { return m_aspectRatio; }

    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioCenteredDistortionFilter(const std::string& fragmentShader, bool followsInputAspectRatio);

private:
    GLint m_centerUniform = -1;
    GLint m_radiusUniform = -1;
    GLint m_scaleUniform = -1;
    GLint m_aspectRatioUniform = -1;
    Point m_center;
    double m_radius = 0;
    double m_scale = 0;
    double m_aspectRatio = 0;
    bool m_followsInputAspectRatio = false;
};
