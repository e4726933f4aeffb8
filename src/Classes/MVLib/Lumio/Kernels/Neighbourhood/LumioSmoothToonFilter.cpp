/*
 * Chains a Gaussian blur into a toon stage as one group. Input enters the blur, the blur's output
 * feeds the toon filter, and the group's output is the toon's. The accessors forward to whichever
 * stage owns the setting and keep no copy of their own.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSmoothToonFilter.h"

#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioToonFilter.h"

LumioSmoothToonFilter::LumioSmoothToonFilter()
    : m_blurFilter(makeLumio<LumioGaussianBlurFilter>()), m_toonFilter(makeLumio<LumioToonFilter>())
{
    addFilter(m_blurFilter);
    addFilter(m_toonFilter);
    // Registering the stages with the group does not link them; without this link the toon stage
    // gets no input.
    m_blurFilter->addTarget(m_toonFilter);
    setInitialFilters({m_blurFilter});
    setTerminalFilter(m_toonFilter);
    // The defaults go through the forwarding setters, so they reach the stages' uniforms.
    setBlurSize(0.5);
    setThreshold(0.2);
    setQuantizationLevels(10.0);
}

void LumioSmoothToonFilter::setBlurSize(double blurSize) { m_blurFilter->setBlurSize(blurSize); }

double LumioSmoothToonFilter::blurSize() const { return m_blurFilter->blurSize(); }

void LumioSmoothToonFilter::setThreshold(double threshold) { m_toonFilter->setThreshold(threshold); }

double LumioSmoothToonFilter::threshold() const { return m_toonFilter->threshold(); }

void LumioSmoothToonFilter::setQuantizationLevels(double quantizationLevels)
{
    m_toonFilter->setQuantizationLevels(quantizationLevels);
}

double LumioSmoothToonFilter::quantizationLevels() const { return m_toonFilter->quantizationLevels(); }
