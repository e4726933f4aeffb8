#pragma once
#include "src/Classes/MVLib/Lumio/Lumio3x3TextureSamplingFilter.h"

// A 3x3 convolution of the colour; alpha is the centre's. The first row weighs the top neighbours, left to right.
class Lumio3x3ConvolutionFilter : public Lumio3x3TextureSamplingFilter {
public:
    void setConvolutionKernel(const LumioMatrix3x3& kernel);
    const LumioMatrix3x3& convolutionKernel() const { return m_convolutionKernel; }

protected:
    Lumio3x3ConvolutionFilter();

private:
    GLint m_convolutionMatrixUniform = -1;
    LumioMatrix3x3 m_convolutionKernel = {};
};
