/*
 * Builds a two-stage group that blurs one copy of the input and mixes it with the unblurred input.
 * The blur size is forwarded to the blur stage.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioBlurredTwoInputFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"

LumioBlurredTwoInputFilter::LumioBlurredTwoInputFilter(const std::string& fragmentShader)
    : m_blurFilter(makeLumio<LumioGaussianBlurFilter>()), m_mixFilter(makeLumio<LumioTwoInputFilter>(fragmentShader))
{
    addFilter(m_blurFilter);
    addFilter(m_mixFilter);
    // The blurred picture goes to index 1, leaving index 0 for the group's own input, which both
    // stages receive as initial filters.
    m_blurFilter->addTarget(m_mixFilter, 1);
    setInitialFilters({m_blurFilter, m_mixFilter});
    setTerminalFilter(m_mixFilter);
}

void LumioBlurredTwoInputFilter::setBlurSize(double blurSize) { m_blurFilter->setBlurSize(blurSize); }

double LumioBlurredTwoInputFilter::blurSize() const { return m_blurFilter->blurSize(); }
