#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioGaussianBlurFilter;
class LumioToonFilter;

// A softer cartoon: a light Gaussian blur before the toon stage keeps noise from drawing edges.
class LumioSmoothToonFilter : public LumioFilterGroup {
public:
    void setBlurSize(double blurSize);
    double blurSize() const;
    void setThreshold(double threshold);
    double threshold() const;
    void setQuantizationLevels(double quantizationLevels);
    double quantizationLevels() const;
    // The toon stage takes its step from its input; these exist for callers that set them and do nothing.
    void setTexelWidth(double) {}
    void setTexelHeight(double) {}
    double texelWidth() const { return 0; }
    double texelHeight() const { return 0; }

protected:
    LumioSmoothToonFilter();

private:
    std::shared_ptr<LumioGaussianBlurFilter> m_blurFilter;
    std::shared_ptr<LumioToonFilter> m_toonFilter;
};
