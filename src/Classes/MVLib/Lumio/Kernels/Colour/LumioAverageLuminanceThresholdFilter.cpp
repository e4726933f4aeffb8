#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioAverageLuminanceThresholdFilter.h"

#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioLuminosity.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioLuminanceThresholdFilter.h"

LumioAverageLuminanceThresholdFilter::LumioAverageLuminanceThresholdFilter()
    : m_luminosityFilter(makeLumio<LumioLuminosity>()),
      m_luminanceThresholdFilter(makeLumio<LumioLuminanceThresholdFilter>())
{
    addFilter(m_luminosityFilter);
    addFilter(m_luminanceThresholdFilter);
    // The measuring stage first, so that the threshold follows the frame it then draws.
    setInitialFilters({m_luminosityFilter, m_luminanceThresholdFilter});
    setTerminalFilter(m_luminanceThresholdFilter);
    std::weak_ptr<LumioLuminanceThresholdFilter> threshold = m_luminanceThresholdFilter;
    // The stage lives only as long as the group, whose destructor takes the block away again.
    m_luminosityFilter->setLuminosityProcessingFinishedBlock([this, threshold](double luminosity, const MediaTime&) {
        if (auto stage = threshold.lock())
            stage->setThreshold(m_thresholdMultiplier * luminosity);
    });
}

LumioAverageLuminanceThresholdFilter::~LumioAverageLuminanceThresholdFilter()
{
    m_luminosityFilter->setLuminosityProcessingFinishedBlock(nullptr);
}
