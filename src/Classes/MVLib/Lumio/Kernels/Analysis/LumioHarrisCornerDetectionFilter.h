#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioFastBlurFilter;
class LumioFilter;
class LumioThresholdedNonMaximumSuppressionFilter;
class LumioXYDerivativeFilter;

// Receives the corners of a frame: x, y pairs in texture coordinates (y downwards), owned by the detector and
// overwritten by its next frame. Runs on the processing queue.
using LumioCornersDetectedBlock =
    std::function<void(const GLfloat* corners, unsigned count, const MediaTime& frameTime)>;

// Finds corners: the luminance's derivatives, blurred, give a cornerness per pixel (Harris's measure here); the
// local maxima at or above the threshold are reported, at most 511 a frame.
class LumioHarrisCornerDetectionFilter : public LumioFilterGroup {
public:
    ~LumioHarrisCornerDetectionFilter() override;

    void setBlurSize(double blurSize);
    double blurSize() const;
    void setSensitivity(double sensitivity);
    double sensitivity() const { return m_sensitivity; }
    void setThreshold(double threshold);
    double threshold() const;
    void setCornersDetectedBlock(LumioCornersDetectedBlock block);

    void extractCornerLocationsFromImageAtFrameTime(const MediaTime& frameTime);

    static constexpr unsigned kMaximumCorners = 511;

    // A measure's fragment shader from its GLSL expression of a, b and z (mediump floats: the blurred dx², dy²
    // and dx dy), giving gray cornerness times "sensitivity".
    static std::string cornerMeasureShader(const std::string& cornernessExpression);

protected:
    LumioHarrisCornerDetectionFilter();
    // `cornerDetectionFragmentShader` turns the blurred (dx², dy², (dx dy + 1) / 2) into gray cornerness times the
    // uniform "sensitivity".
    explicit LumioHarrisCornerDetectionFilter(const std::string& cornerDetectionFragmentShader);

private:
    std::shared_ptr<LumioXYDerivativeFilter> m_derivativeFilter;
    std::shared_ptr<LumioFastBlurFilter> m_blurFilter;
    std::shared_ptr<LumioFilter> m_harrisCornerDetectionFilter;
    std::shared_ptr<LumioThresholdedNonMaximumSuppressionFilter> m_nonMaximumSuppressionFilter;
    // Processing queue.
    std::array<GLfloat, 2 * (kMaximumCorners + 1)> m_cornersArray{};
    std::vector<uint8_t> m_rawImagePixels;
    LumioCornersDetectedBlock m_cornersDetectedBlock;
    double m_sensitivity = 0;
};
