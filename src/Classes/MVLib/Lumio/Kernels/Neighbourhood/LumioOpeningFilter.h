/*
 * Chains an erosion stage into a dilation stage through the pair base. The base builds both with
 * one radius, makes the erosion the group's entry and makes the dilation its output.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioErosionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyPairFilter.h"

// Removes bright specks: erosion, then dilation with the same radius.
class LumioOpeningFilter : public LumioMorphologyPairFilter<LumioErosionFilter, LumioDilationFilter> {
public:
    // In an opening, m_first is the erosion because erosion runs first; the closing filter returns
    // the opposite members.
    std::shared_ptr<LumioErosionFilter> erosionFilter() const { return m_first; }
    std::shared_ptr<LumioDilationFilter> dilationFilter() const { return m_second; }

protected:
    LumioOpeningFilter();
    explicit LumioOpeningFilter(unsigned radius);
};
