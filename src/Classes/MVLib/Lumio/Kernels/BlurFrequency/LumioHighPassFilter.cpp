/*
 * Subtracts a running average from the current frame. The low-pass output goes to the second input
 * of the difference blend, and the group's input goes to both stages. The strength is stored only
 * in the low-pass stage, so both accessors forward to it.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioHighPassFilter.h"

#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDifferenceBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLowPassFilter.h"

LumioHighPassFilter::LumioHighPassFilter()
    : m_lowPassFilter(makeLumio<LumioLowPassFilter>()), m_differenceBlendFilter(makeLumio<LumioDifferenceBlendFilter>())
{
    addFilter(m_lowPassFilter);
    addFilter(m_differenceBlendFilter);
    m_lowPassFilter->addTarget(m_differenceBlendFilter, 1);
    setInitialFilters({m_lowPassFilter, m_differenceBlendFilter});
    setTerminalFilter(m_differenceBlendFilter);
    setFilterStrength(0.5);
}

void LumioHighPassFilter::setFilterStrength(double strength) { m_lowPassFilter->setFilterStrength(strength); }

double LumioHighPassFilter::filterStrength() const { return m_lowPassFilter->filterStrength(); }
