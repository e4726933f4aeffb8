#pragma once
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A 3x3 convolution of the colour; alpha is the centre's. The first row weighs the top neighbours, left to right.
class Lumio3x3ConvolutionFilter : public Lumio3x3TextureSamplingFilter {
public:
    void setConvolutionKernel(const LumioMatrix3x3& kernel) { m_convolutionKernel.set(kernel); }
    const LumioMatrix3x3& convolutionKernel() const { return m_convolutionKernel.value(); }

protected:
    Lumio3x3ConvolutionFilter();

private:
    LumioUniform<LumioMatrix3x3> m_convolutionKernel{*this, "convolutionMatrix", {0, 0, 0, 0, 1, 0, 0, 0, 0}};
};
