#pragma once
#include "platform/ui/events/GestureRecognizer.h"

namespace ui {

// One or more taps of the given number of fingers in one place: each tap must start within
// `maximumIntervalBetweenTaps` of the last one's lift, and no finger may wander off.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double maximumIntervalBetweenTaps = 0.35;
    static constexpr double allowableMovement = 45;

    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = taps < 1 ? 1 : taps; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int touches) { m_touchesRequired = touches < 1 ? 1 : touches; }

protected:
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void reset() override;
    bool yieldsToControls() const override { return m_tapsRequired == 1 && m_touchesRequired == 1; }

private:
    int m_tapsRequired = 1;
    int m_touchesRequired = 1;
    int m_tapsSeen = 0;
    size_t m_mostFingers = 0;
    Point m_start;
    bool m_tapStarted = false;
};

}
