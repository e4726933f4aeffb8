#pragma once
#include "platform/services/DeviceMotion.h"
#include "platform/services/MotionManager.h"
#include "platform/ui/views/View.h"

#include <memory>

// A horizon level: a 160-point line turned by the device's smoothed roll between two fixed marks, yellow
// within a degree of level. Main thread.
class CameraLevelerView : public ui::View {
public:
    static constexpr double updateInterval = 1.0 / 60;
    static constexpr double lineLength = 160;
    static constexpr double markLength = 20;
    static constexpr double levelTolerance = 1;   // degrees

    explicit CameraLevelerView(const Rect& frame);
    ~CameraLevelerView() override;

    void startMonitoring();
    void stopMonitoring();
    // Roll from gravity, in degrees, a fifth of the way toward it each sample.
    void handleDeviceMotion(const services::DeviceMotion& motion);
    double filteredRollAngle() const { return m_filteredRollAngle; }
    bool isLevel() const;

    void draw(BitmapContext& context, const Rect& rect) override;

private:
    std::unique_ptr<services::MotionManager> m_motionManager;
    double m_filteredRollAngle = 0;
};
