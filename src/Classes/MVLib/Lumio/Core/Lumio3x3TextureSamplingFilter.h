#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexelSize.h"

// A one-input filter whose vertex shader hands the fragment shader the eight neighbours of each pixel
// (leftTextureCoordinate ... bottomRightTextureCoordinate), one texel apart. Base of the 3x3 kernels.
class Lumio3x3TextureSamplingFilter : public LumioFilter {
public:
    void setupFilterForSize(Size filterFrameSize) override;
    void setTexelWidth(double texelWidth);
    void setTexelHeight(double texelHeight);
    double texelWidth() const { return m_texelSize.texelWidth(); }
    double texelHeight() const { return m_texelSize.texelHeight(); }

protected:
    explicit Lumio3x3TextureSamplingFilter(const std::string& fragmentShader);
    Lumio3x3TextureSamplingFilter(const std::string& vertexShader, const std::string& fragmentShader);

    LumioTexelSize m_texelSize{*this};
};
