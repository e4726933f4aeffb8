#pragma once
#include <atomic>
#include <memory>

#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioLuminanceThresholdFilter;
class LumioLuminosity;

// White where the luminance reaches the frame's own average luminance times the multiplier, else black.
class LumioAverageLuminanceThresholdFilter : public LumioFilterGroup {
public:
    ~LumioAverageLuminanceThresholdFilter() override;

    void setThresholdMultiplier(double multiplier) { m_thresholdMultiplier = multiplier; }
    double thresholdMultiplier() const { return m_thresholdMultiplier; }

protected:
    LumioAverageLuminanceThresholdFilter();

private:
    std::shared_ptr<LumioLuminosity> m_luminosityFilter;
    std::shared_ptr<LumioLuminanceThresholdFilter> m_luminanceThresholdFilter;
    std::atomic<double> m_thresholdMultiplier = 1.0;   // set anywhere, read on the processing queue
};
