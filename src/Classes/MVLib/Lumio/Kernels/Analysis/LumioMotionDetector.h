#pragma once
#include <functional>
#include <memory>

#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioAverageColor;
class LumioLowPassFilter;
class LumioTwoInputFilter;

// Receives where and how much a frame moved: the centroid of the moving pixels in texture coordinates and the
// moving fraction of the picture (0 to 1). Runs on the processing queue.
using LumioMotionDetectionBlock =
    std::function<void(Point motionCentroid, double motionIntensity, const MediaTime& frameTime)>;

// Compares each frame with the running average of the frames before (a low pass): pixels whose colour is at least
// 0.2 away from it move. The comparison is the group's output.
class LumioMotionDetector : public LumioFilterGroup {
public:
    ~LumioMotionDetector() override;

    void setLowPassFilterStrength(double strength);
    double lowPassFilterStrength() const;
    void setMotionDetectionBlock(LumioMotionDetectionBlock block);

protected:
    LumioMotionDetector();

private:
    std::shared_ptr<LumioLowPassFilter> m_lowPassFilter;
    std::shared_ptr<LumioTwoInputFilter> m_frameComparisonFilter;
    std::shared_ptr<LumioAverageColor> m_averageColor;
    LumioMotionDetectionBlock m_motionDetectionBlock;   // processing queue
};
