#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioBoxBlurFilter;
class LumioGrayscaleFilter;
class LumioTwoInputFilter;

// Black and white by local brightness: white where the grey picture is at least its box-blurred surroundings
// minus 0.05, so text and edges survive uneven light.
class LumioAdaptiveThresholdFilter : public LumioFilterGroup {
public:
    void setBlurSize(double blurSize);
    double blurSize() const;

protected:
    LumioAdaptiveThresholdFilter();

private:
    std::shared_ptr<LumioGrayscaleFilter> m_luminanceFilter;
    std::shared_ptr<LumioBoxBlurFilter> m_boxBlurFilter;
    std::shared_ptr<LumioTwoInputFilter> m_thresholdFilter;
};
