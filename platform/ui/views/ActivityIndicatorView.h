/*
 * Declares a view that shows a spinning indicator. It holds a style chosen at construction or
 * later, a colour, a flag for hiding while stopped, and an animating flag. startAnimating and
 * stopAnimating control that flag and isAnimating reports it. The view sizes itself through
 * intrinsicContentSize and paints through draw, both overriding View.
 */
#pragma once
#include "platform/ui/views/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// The spinning wheel that says work is under way; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    ActivityIndicatorStyle style() const { return m_style; }
    void setStyle(ActivityIndicatorStyle style);
    Color color() const { return m_color; }
    // Only stores the colour, with no redraw request here.
    void setColor(Color color) { m_color = color; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    Size intrinsicContentSize() const override;
    void draw(BitmapContext& context, const Rect& rect) override;

private:
    ActivityIndicatorStyle m_style;
    Color m_color;
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
};

}
