#pragma once
#include "platform/ui/views/View.h"

namespace ui {

enum class BlurEffectStyle { ExtraLight, Light, Dark, Regular, Prominent };

// A blurred, tinted pane over what lies behind it; callers put their views in its content view.
class VisualEffectView : public View {
public:
    explicit VisualEffectView(BlurEffectStyle style = BlurEffectStyle::Dark, const Rect& frame = {});

    BlurEffectStyle effectStyle() const { return m_style; }
    void setEffectStyle(BlurEffectStyle style) { m_style = style; }
    View& contentView() { return *m_contentView; }
    // The tint laid over the blurred background.
    Color tint() const;

    void layoutSubviews() override;

private:
    BlurEffectStyle m_style;
    std::shared_ptr<View> m_contentView;
};

}
