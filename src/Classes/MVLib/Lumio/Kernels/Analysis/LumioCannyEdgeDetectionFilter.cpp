/*
 * Chains five stages inside one group, each feeding the next: grayscale, a single-component blur,
 * a directional Sobel gradient, directional non-maximum suppression and weak-pixel inclusion.
 * Input enters at the grayscale stage and output leaves from the weak-pixel stage. The group keeps
 * no parameter values of its own: each setter and getter forwards to the one stage that owns that
 * value.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioCannyEdgeDetectionFilter.h"

#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioSingleComponentFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrayscaleFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioWeakPixelInclusionFilter.h"

LumioCannyEdgeDetectionFilter::LumioCannyEdgeDetectionFilter()
    : m_luminanceFilter(makeLumio<LumioGrayscaleFilter>()),
      m_blurFilter(makeLumio<LumioSingleComponentFastBlurFilter>()),
      m_edgeDetectionFilter(makeLumio<LumioDirectionalSobelEdgeDetectionFilter>()),
      m_nonMaximumSuppressionFilter(makeLumio<LumioDirectionalNonMaximumSuppressionFilter>()),
      m_weakPixelInclusionFilter(makeLumio<LumioWeakPixelInclusionFilter>())
{
    // Every stage is registered with the group before the links are made; the initial and terminal
    // filters then mark where the group's input and output attach.
    addFilter(m_luminanceFilter);
    addFilter(m_blurFilter);
    addFilter(m_edgeDetectionFilter);
    addFilter(m_nonMaximumSuppressionFilter);
    addFilter(m_weakPixelInclusionFilter);
    m_luminanceFilter->addTarget(m_blurFilter);
    m_blurFilter->addTarget(m_edgeDetectionFilter);
    m_edgeDetectionFilter->addTarget(m_nonMaximumSuppressionFilter);
    m_nonMaximumSuppressionFilter->addTarget(m_weakPixelInclusionFilter);
    setInitialFilters({m_luminanceFilter});
    setTerminalFilter(m_weakPixelInclusionFilter);
    // Blur size 1 and thresholds 0.4 and 0.1; the upper value replaces the suppression stage's own
    // default of 0.5.
    setBlurSize(1.0);
    setUpperThreshold(0.4);
    setLowerThreshold(0.1);
}

void LumioCannyEdgeDetectionFilter::setBlurSize(double blurSize) { m_blurFilter->setBlurSize(blurSize); }

double LumioCannyEdgeDetectionFilter::blurSize() const { return m_blurFilter->blurSize(); }

// The texel steps reach only the Sobel stage. The suppression stage keeps the step it derives from
// the frame size it is set up for.
void LumioCannyEdgeDetectionFilter::setTexelWidth(double texelWidth)
{
    m_edgeDetectionFilter->setTexelWidth(texelWidth);
}

double LumioCannyEdgeDetectionFilter::texelWidth() const { return m_edgeDetectionFilter->texelWidth(); }

void LumioCannyEdgeDetectionFilter::setTexelHeight(double texelHeight)
{
    m_edgeDetectionFilter->setTexelHeight(texelHeight);
}

double LumioCannyEdgeDetectionFilter::texelHeight() const { return m_edgeDetectionFilter->texelHeight(); }

// Both thresholds live in the suppression stage, which fades a magnitude between them with
// smoothstep.
void LumioCannyEdgeDetectionFilter::setUpperThreshold(double threshold)
{
    m_nonMaximumSuppressionFilter->setUpperThreshold(threshold);
}

double LumioCannyEdgeDetectionFilter::upperThreshold() const { return m_nonMaximumSuppressionFilter->upperThreshold(); }

void LumioCannyEdgeDetectionFilter::setLowerThreshold(double threshold)
{
    m_nonMaximumSuppressionFilter->setLowerThreshold(threshold);
}

double LumioCannyEdgeDetectionFilter::lowerThreshold() const { return m_nonMaximumSuppressionFilter->lowerThreshold(); }
