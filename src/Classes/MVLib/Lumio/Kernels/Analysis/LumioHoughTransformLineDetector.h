#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioCannyEdgeDetectionFilter;
class LumioParallelCoordinateLineTransformFilter;
class LumioThresholdedNonMaximumSuppressionFilter;

// Receives the lines of a frame: slope, intercept pairs in clip coordinates (a slope of 100000 is a vertical line
// at x = intercept), owned by the detector and overwritten by its next frame. Runs on the processing queue.
using LumioLinesDetectedBlock = std::function<void(const GLfloat* lines, unsigned count, const MediaTime& frameTime)>;

// Finds straight lines: Canny edges, accumulated in parallel-coordinate space, whose local maxima at or above the
// line detection threshold are the lines, at most 1023 a frame.
class LumioHoughTransformLineDetector : public LumioFilterGroup {
public:
    ~LumioHoughTransformLineDetector() override;

    void setLineDetectionThreshold(double threshold);
    double lineDetectionThreshold() const;
    // Kept only: the edge stage uses its own thresholds.
    void setEdgeThreshold(double threshold) { m_edgeThreshold = threshold; }
    double edgeThreshold() const { return m_edgeThreshold; }
    void setLinesDetectedBlock(LumioLinesDetectedBlock block);

    void extractLineParametersFromImageAtFrameTime(const MediaTime& frameTime);

    static constexpr unsigned kMaximumLines = 1023;

protected:
    LumioHoughTransformLineDetector();

private:
    std::shared_ptr<LumioCannyEdgeDetectionFilter> m_thresholdEdgeDetectionFilter;
    std::shared_ptr<LumioParallelCoordinateLineTransformFilter> m_parallelCoordinateLineTransformFilter;
    std::shared_ptr<LumioThresholdedNonMaximumSuppressionFilter> m_nonMaximumSuppressionFilter;
    // Processing queue.
    std::array<GLfloat, 2 * (kMaximumLines + 1)> m_linesArray{};
    std::vector<uint8_t> m_rawImagePixels;
    LumioLinesDetectedBlock m_linesDetectedBlock;
    double m_edgeThreshold = 0.95;
};
