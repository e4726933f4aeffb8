#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTexelSize.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// A two-input filter whose vertex shader also hands the fragment shader the four direct neighbours of each pixel
// in both inputs (leftTextureCoordinate ... bottomTextureCoordinate, and the same names ending in 2).
class LumioTwoInputCrossTextureSamplingFilter : public LumioTwoInputFilter {
public:
    void setupFilterForSize(Size filterFrameSize) override;
    void setTexelWidth(double texelWidth);
    void setTexelHeight(double texelHeight);
    double texelWidth() const { return m_texelSize.texelWidth(); }
    double texelHeight() const { return m_texelSize.texelHeight(); }

protected:
    explicit LumioTwoInputCrossTextureSamplingFilter(const std::string& fragmentShader);

    LumioTexelSize m_texelSize{*this};
};
