/*
 * Chains a per-channel erosion into a per-channel dilation through the pair base. The base builds
 * both with one radius, makes the erosion the group's entry and makes the dilation its output.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMorphologyPairFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBDilationFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioRGBErosionFilter.h"

// Removes bright specks per channel: erosion, then dilation with the same radius.
class LumioRGBOpeningFilter : public LumioMorphologyPairFilter<LumioRGBErosionFilter, LumioRGBDilationFilter> {
public:
    // Erosion runs first here, so m_first is the erosion; the closing filter returns the opposite
    // members.
    std::shared_ptr<LumioRGBErosionFilter> erosionFilter() const { return m_first; }
    std::shared_ptr<LumioRGBDilationFilter> dilationFilter() const { return m_second; }

protected:
    LumioRGBOpeningFilter();
    explicit LumioRGBOpeningFilter(unsigned radius);
};
