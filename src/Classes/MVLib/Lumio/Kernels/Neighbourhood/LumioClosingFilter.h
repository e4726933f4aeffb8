/*
 * Chains a dilation stage into an erosion stage through the pair base. The base builds both with
 * one radius, makes the dilation the group's entry and makes the erosion its output.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioErosionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyPairFilter.h"

// Fills dark specks: dilation, then erosion with the same radius.
class LumioClosingFilter : public LumioMorphologyPairFilter<LumioDilationFilter, LumioErosionFilter> {
public:
    // In a closing, m_second is the erosion because dilation runs first; the opening filter
    // returns the opposite members.
    std::shared_ptr<LumioErosionFilter> erosionFilter() const { return m_second; }
    std::shared_ptr<LumioDilationFilter> dilationFilter() const { return m_first; }

protected:
    LumioClosingFilter();
    explicit LumioClosingFilter(unsigned radius);
};
