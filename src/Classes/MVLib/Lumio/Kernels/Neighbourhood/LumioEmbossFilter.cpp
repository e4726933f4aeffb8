/*
 * Keeps the intensity and rebuilds the kernel on every change.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioEmbossFilter.h"

LumioEmbossFilter::LumioEmbossFilter() { setIntensity(1.0); }

void LumioEmbossFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    const auto i = GLfloat(intensity);
    // Intensity 1 gives rows −2 −1 0, −1 1 1 and 0 1 2.
    setConvolutionKernel({-2 * i, -i, 0, -i, 1, i, 0, i, 2 * i});
}
