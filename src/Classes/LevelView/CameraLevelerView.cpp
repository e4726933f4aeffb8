/*
 * Draws a horizon level whose centre line turns with the device's smoothed roll between two fixed
 * marks. startMonitoring asks the motion manager for samples on the main queue and holds the view
 * weakly, so a released view gets none. Each sample goes to handleDeviceMotion, which updates the
 * filtered angle and asks for a redraw. draw then reads that angle, and the destructor stops the
 * updates.
 */
#include "src/Classes/LevelView/CameraLevelerView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/BitmapContext.h"

#include <cmath>
#include <numbers>

CameraLevelerView::CameraLevelerView(const Rect& frame)
    : ui::View(frame), m_motionManager(std::make_unique<services::MotionManager>())
{
    setBackgroundColor(Color::clear());
    setAccessibilityIdentifier("levelerView");
    m_motionManager->setDeviceMotionUpdateInterval(updateInterval);
}

CameraLevelerView::~CameraLevelerView() { stopMonitoring(); }

void CameraLevelerView::startMonitoring()
{
    if (!m_motionManager->isDeviceMotionAvailable())
        return;
    // shared_from_this needs the view to be already owned by a std::shared_ptr.
    std::weak_ptr<CameraLevelerView> weak = std::static_pointer_cast<CameraLevelerView>(shared_from_this());
    m_motionManager->startDeviceMotionUpdates(dispatch::mainQueue(), [weak](const auto& motion, const auto&) {
        auto view = weak.lock();
        if (view && motion)
            view->handleDeviceMotion(*motion);
    });
}

void CameraLevelerView::stopMonitoring() { m_motionManager->stopDeviceMotionUpdates(); }

void CameraLevelerView::handleDeviceMotion(const services::DeviceMotion& motion)
{
    // Roll in degrees from gravity's y and x: equal positive components give 45.
    const double roll = std::atan2(motion.gravity.y, motion.gravity.x) * 180 / std::numbers::pi;
    // Each sample closes a fifth of the gap: from 0 toward a steady 10, the angle reads 2, then
    // 3.6, then 4.88.
    m_filteredRollAngle = m_filteredRollAngle * 0.8 + roll * 0.2;
    setNeedsDisplay();
}

bool CameraLevelerView::isLevel() const { return std::abs(m_filteredRollAngle) < levelTolerance; }

void CameraLevelerView::draw(BitmapContext& context, const Rect& rect)
{
    ui::View::draw(context, rect);
    const double w = bounds().width(), h = bounds().height();
    context.setStrokeColor(isLevel() ? Color::rgba(1, 1, 0) : Color::white(1));
    context.setLineWidth(2);
    context.beginPath();
    // In a view 320 points wide, the line ends and the marks' centres fall at x 80 and 240, and
    // each mark spans 20 points.
    const double left = (w - lineLength) / 2, right = (w + lineLength) / 2;
    context.moveTo({left - markLength / 2, h / 2});
    context.lineTo({left + markLength / 2, h / 2});
    context.moveTo({right - markLength / 2, h / 2});
    context.lineTo({right + markLength / 2, h / 2});
    context.saveState();
    context.translate(w / 2, h / 2);
    context.rotate(m_filteredRollAngle * std::numbers::pi / 180);
    context.moveTo({-lineLength / 2, 0});
    context.lineTo({lineLength / 2, 0});
    context.restoreState();
    context.strokePath();
}
