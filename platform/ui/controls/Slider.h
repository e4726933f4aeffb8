#pragma once
#include "platform/ui/controls/Control.h"

#include <optional>

namespace ui {

// A value between a minimum and a maximum, set by dragging the thumb along the track; reports value changes
// while dragging (continuous) or when the drag ends.
class Slider : public Control {
public:
    static constexpr double thumbSize = 28;
    explicit Slider(const Rect& frame = {});

    double value() const { return m_value; }
    void setValue(double value);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double minimum);
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double maximum);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    std::optional<Color> minimumTrackTintColor() const { return m_minimumTrackTint; }
    void setMinimumTrackTintColor(std::optional<Color> color) { m_minimumTrackTint = color; }
    std::optional<Color> maximumTrackTintColor() const { return m_maximumTrackTint; }
    void setMaximumTrackTintColor(std::optional<Color> color) { m_maximumTrackTint = color; }
    std::optional<Color> thumbTintColor() const { return m_thumbTint; }
    void setThumbTintColor(std::optional<Color> color) { m_thumbTint = color; }

    // Where the track runs and where the thumb sits for the current value, in bounds coordinates.
    Rect trackRect() const;
    Rect thumbRect() const;
    Size intrinsicContentSize() const override { return {-1, 31}; }
    void draw(BitmapContext& context, const Rect& rect) override;

protected:
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;

private:
    void moveThumbTo(const Touch& touch);
    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 1;
    bool m_continuous = true;
    bool m_changedWhileTracking = false;
    std::optional<Color> m_minimumTrackTint;
    std::optional<Color> m_maximumTrackTint;
    std::optional<Color> m_thumbTint;
};

}
