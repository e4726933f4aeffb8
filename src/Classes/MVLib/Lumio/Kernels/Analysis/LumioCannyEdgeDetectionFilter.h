#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioDirectionalNonMaximumSuppressionFilter;
class LumioDirectionalSobelEdgeDetectionFilter;
class LumioGrayscaleFilter;
class LumioSingleComponentFastBlurFilter;
class LumioWeakPixelInclusionFilter;

// Thin, connected edges as white on black: grey, blurred, gradient with direction, thinned along the direction
// between two thresholds, and kept only where enough edge strength surrounds a pixel.
class LumioCannyEdgeDetectionFilter : public LumioFilterGroup {
public:
    void setBlurSize(double blurSize);
    double blurSize() const;
    void setTexelWidth(double texelWidth);
    double texelWidth() const;
    void setTexelHeight(double texelHeight);
    double texelHeight() const;
    void setUpperThreshold(double threshold);
    double upperThreshold() const;
    void setLowerThreshold(double threshold);
    double lowerThreshold() const;

protected:
    LumioCannyEdgeDetectionFilter();

private:
    std::shared_ptr<LumioGrayscaleFilter> m_luminanceFilter;
    std::shared_ptr<LumioSingleComponentFastBlurFilter> m_blurFilter;
    std::shared_ptr<LumioDirectionalSobelEdgeDetectionFilter> m_edgeDetectionFilter;
    std::shared_ptr<LumioDirectionalNonMaximumSuppressionFilter> m_nonMaximumSuppressionFilter;
    std::shared_ptr<LumioWeakPixelInclusionFilter> m_weakPixelInclusionFilter;
};
