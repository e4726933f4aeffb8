#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/ui/controls/Button.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Setting one value for several control states of a button at once, and a ready-made button.
class UIButtonExt {
public:
    // The state mask's bits: each set bit names one state, applied in this order.
    static constexpr uint32_t Normal = 1;
    static constexpr uint32_t Highlighted = 2;
    static constexpr uint32_t Selected = 4;
    static constexpr uint32_t Disabled = 8;
    static constexpr uint32_t AllStates = 15;

    // Null becomes the empty title; a value that is not a string becomes its description (5 gives "5").
    static void setTitleExt(ui::Button& button, const plist::Value& title, uint32_t states);
    static void setTitleColorExt(ui::Button& button, std::optional<Color> color, uint32_t states);
    static void setTitleShadowColorExt(ui::Button& button, std::optional<Color> color, uint32_t states);
    static void setImageExt(ui::Button& button, const Image& image, uint32_t states);
    static void setBackgroundImageExt(ui::Button& button, const Image& image, uint32_t states);
    // Titles white at 0.7 normally, opaque white highlighted and selected, white at 0.3 disabled.
    static void setDefaultTitleColorsForStates(ui::Button& button);

    // A custom button with the picture inset by the margins (x left and right, y top and bottom), a clear or
    // half-black background, the picture and the title in every state, no title shadow, the default title
    // colours, and `action` on touch up inside. The border flag is accepted and has no effect.
    static std::shared_ptr<ui::Button> buttonWithFrame(const Rect& frame, uint32_t autoresizing, Point margins,
                                                       const std::string& title, const Image& image,
                                                       ui::Control::Action action, bool showBorder,
                                                       bool clearBackground);

private:
    static void forEachState(uint32_t states, const std::function<void(uint32_t controlState)>& apply);
};
