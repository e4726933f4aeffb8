#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Edge strength: the first pass turns the picture to luminance, the second takes the Sobel magnitude of its
// eight neighbours (one framebuffer texel apart unless a caller sets the step) times the edge strength, as grey
// with alpha 1. With monochrome input the first pass is skipped.
class LumioSobelEdgeDetectionFilter : public LumioTwoPassFilter {
public:
    void setEdgeStrength(double edgeStrength) { m_edgeStrength.set(edgeStrength); }
    double edgeStrength() const { return m_edgeStrength.value(); }
    // A step set here stays: later framebuffers no longer set it.
    void setTexelWidth(double texelWidth);
    void setTexelHeight(double texelHeight);
    double texelWidth() const { return m_texelWidth; }
    double texelHeight() const { return m_texelHeight; }

    void setupFilterForSize(Size filterFrameSize) override;
    void setUniformsForProgramAtIndex(unsigned programIndex) override;
    bool wantsMonochromeInput() override { return true; }
    bool providesMonochromeOutput() override { return true; }

protected:
    LumioSobelEdgeDetectionFilter();
    // The second pass's fragment text (reading the neighbours' coordinates of the 3x3 sampling vertex shader).
    explicit LumioSobelEdgeDetectionFilter(const std::string& fragmentShader);
    // That text for the Sobel gradient (h, v) of the red channel drawn as the grey `magnitude`, a GLSL expression of
    // h, v and edgeStrength, with alpha 1.
    static std::string magnitudeFragmentShader(const std::string& magnitude);

private:
    GLint m_texelWidthUniform = -1;
    GLint m_texelHeightUniform = -1;
    double m_texelWidth = 0;
    double m_texelHeight = 0;
    bool m_hasOverriddenImageSizeFactor = false;
    // Of the second pass; a second pass of another kernel may leave it out.
    LumioUniform<double> m_edgeStrength{*this, "edgeStrength", 1.0, m_secondFilterProgram, LumioUniformUse::Optional};
};
