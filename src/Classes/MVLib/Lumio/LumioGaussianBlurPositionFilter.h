#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoPassTextureSamplingFilter.h"

// The Gaussian blur inside a circle (round in pixels), the picture untouched outside it.
class LumioGaussianBlurPositionFilter : public LumioTwoPassTextureSamplingFilter {
public:
    void setBlurSize(double blurSize);
    double blurSize() const { return m_blurSize; }
    // Sent as given, whatever the input's rotation.
    void setBlurCenter(Point center);
    Point blurCenter() const { return m_blurCenter; }
    void setBlurRadius(double radius);
    double blurRadius() const { return m_blurRadius; }
    // Height over width of the input; the next change of input size sets it again.
    void setAspectRatio(double aspectRatio);
    double aspectRatio() const { return m_aspectRatio; }

    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioGaussianBlurPositionFilter();
    // An empty text takes the kernel's own.
    LumioGaussianBlurPositionFilter(const std::string& firstStageVertexShader,
                                    const std::string& firstStageFragmentShader,
                                    const std::string& secondStageVertexShader,
                                    const std::string& secondStageFragmentShader);

private:
    // Both passes need the value.
    void setOnBothPasses(GLfloat value, const char* uniformName);

    double m_blurSize = 0;
    Point m_blurCenter;
    double m_blurRadius = 0;
    double m_aspectRatio = 0;
};
