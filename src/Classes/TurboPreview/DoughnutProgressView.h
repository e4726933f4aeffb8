#pragma once
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <memory>

// A ring that fills clockwise from the top with the fraction done, the percentage written in its middle.
class DoughnutProgressView : public ui::View {
public:
    explicit DoughnutProgressView(const Rect& frame = {});

    // 0 to 1; values outside are kept within.
    double percentage() const { return m_percentage; }
    void setPercentage(double percentage);
    // The ring's width as a fraction of its radius.
    double lineWidthFraction() const { return m_lineWidthFraction; }
    void setLineWidthFraction(double fraction)
    {
        m_lineWidthFraction = fraction;
        setNeedsDisplay();
    }
    // How long the ring takes to reach a new value when shown on a real clock.
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    ui::Label& textLabel() { return *m_textLabel; }

    void layoutSubviews() override;
    void draw(BitmapContext& context, const Rect& rect) override;

private:
    double m_percentage = 0;
    double m_lineWidthFraction = 0.15;
    double m_animationDuration = 0.3;
    std::shared_ptr<ui::Label> m_textLabel;
};
