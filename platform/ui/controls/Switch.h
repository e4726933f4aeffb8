#pragma once
#include "platform/ui/controls/Control.h"

#include <optional>

namespace ui {

// An on/off switch of the platform's fixed size; a tap flips it and reports a value change.
class Switch : public Control {
public:
    static constexpr Size size{51, 31};
    explicit Switch(const Rect& frame = {});

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor() const { return m_onTint; }
    void setOnTintColor(std::optional<Color> color) { m_onTint = color; }
    std::optional<Color> thumbTintColor() const { return m_thumbTint; }
    void setThumbTintColor(std::optional<Color> color) { m_thumbTint = color; }

    // The switch keeps its own size wherever it is placed.
    void setFrame(const Rect& frame) override;
    Size intrinsicContentSize() const override { return size; }
    Size sizeThatFits(Size) const override { return size; }
    void draw(BitmapContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch& touch) override;

private:
    bool m_on = false;
    std::optional<Color> m_onTint;
    std::optional<Color> m_thumbTint;
};

}
