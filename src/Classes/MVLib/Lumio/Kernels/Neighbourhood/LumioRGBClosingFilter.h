/*
 * Chains a per-channel dilation into a per-channel erosion through the pair base. The base builds
 * both with one radius, makes the dilation the group's entry and makes the erosion its output.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyPairFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBErosionFilter.h"

// Fills dark specks per channel: dilation, then erosion with the same radius.
class LumioRGBClosingFilter : public LumioMorphologyPairFilter<LumioRGBDilationFilter, LumioRGBErosionFilter> {
public:
    // Dilation runs first here, so m_second is the erosion; the opening filter returns the
    // opposite members.
    std::shared_ptr<LumioRGBErosionFilter> erosionFilter() const { return m_second; }
    std::shared_ptr<LumioRGBDilationFilter> dilationFilter() const { return m_first; }

protected:
    LumioRGBClosingFilter();
    explicit LumioRGBClosingFilter(unsigned radius);
};
