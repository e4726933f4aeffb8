#pragma once
#include "platform/ui/events/GestureRecognizer.h"

#include <cstdint>

namespace ui {

namespace SwipeDirection {
constexpr uint32_t Right = 1;
constexpr uint32_t Left = 2;
constexpr uint32_t Up = 4;
constexpr uint32_t Down = 8;
}

// A quick stroke in one of the allowed directions: at least `minimumDistance` points, mostly straight, within
// `maximumDuration` seconds.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double minimumDistance = 50;
    static constexpr double maximumDuration = 0.5;
    using GestureRecognizer::GestureRecognizer;

    uint32_t direction() const { return m_direction; }
    void setDirection(uint32_t direction) { m_direction = direction; }

protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;

private:
    uint32_t m_direction = SwipeDirection::Right;
    Point m_start;
};

}
