#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The Gaussian blur inside a circle (round in pixels), the picture untouched outside it.
class LumioGaussianBlurPositionFilter : public LumioTwoPassTextureSamplingFilter {
public:
    void setBlurSize(double blurSize);
    double blurSize() const { return m_blurSize; }
    // Sent as given, whatever the input's rotation.
    void setBlurCenter(Point center);
    Point blurCenter() const { return m_firstBlurCenter.value(); }
    void setBlurRadius(double radius);
    double blurRadius() const { return m_firstBlurRadius.value(); }
    // Height over width of the input; the next change of input size sets it again.
    void setAspectRatio(double aspectRatio);
    double aspectRatio() const { return m_firstAspectRatio.value(); }

    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioGaussianBlurPositionFilter();
    // An empty text takes the kernel's own.
    LumioGaussianBlurPositionFilter(const std::string& firstStageVertexShader,
                                    const std::string& firstStageFragmentShader,
                                    const std::string& secondStageVertexShader,
                                    const std::string& secondStageFragmentShader);

private:
    double m_blurSize = 0;
    // Both passes read these.
    LumioUniform<Point> m_firstBlurCenter{*this, "blurCenter", {0.5, 0.5}};
    LumioUniform<Point> m_secondBlurCenter{*this, "blurCenter", {0.5, 0.5}, m_secondFilterProgram};
    LumioUniform<double> m_firstBlurRadius{*this, "blurRadius", 1.0};
    LumioUniform<double> m_secondBlurRadius{*this, "blurRadius", 1.0, m_secondFilterProgram};
    LumioUniform<double> m_firstAspectRatio{*this, "aspectRatio", 1.0};
    LumioUniform<double> m_secondAspectRatio{*this, "aspectRatio", 1.0, m_secondFilterProgram};
};
