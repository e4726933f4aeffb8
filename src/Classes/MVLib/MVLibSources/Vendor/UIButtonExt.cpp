/*
 * Applies one title, colour or image to each control state chosen by a bit mask, and builds the
 * shell's standard custom button from those setters. forEachState turns the mask bits into
 * ui::ControlState calls. The per-value setters differ only in the button method they pass to it.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/UIButtonExt.h"

#include <sstream>

using ui::ControlState::Normal;

void UIButtonExt::forEachState(uint32_t states, const std::function<void(uint32_t)>& apply)
{
    // Each set bit calls apply once, in the order Normal, Highlighted, Selected, Disabled. Other
    // bits are ignored, so a mask of 0 or 16 sets nothing.
    if (states & Normal)
        apply(ui::ControlState::Normal);
    if (states & Highlighted)
        apply(ui::ControlState::Highlighted);
    if (states & Selected)
        apply(ui::ControlState::Selected);
    if (states & Disabled)
        apply(ui::ControlState::Disabled);
}

static std::string describe(const plist::Value& value)
{
    if (value.isNull())
        return "";
    if (auto* text = value.stringPtr())
        return *text;
    if (auto* integer = value.integerPtr())
        return std::to_string(*integer);
    if (auto* flag = value.boolPtr())
        return *flag ? "1" : "0";
    // Reals print with 15 significant digits, so 2.5 gives "2.5". Any other kind of value falls
    // through to the empty title.
    if (auto* real = value.realPtr()) {
        std::ostringstream out;
        out.precision(15);
        out << *real;
        return out.str();
    }
    return "";
}

void UIButtonExt::setTitleExt(ui::Button& button, const plist::Value& title, uint32_t states)
{
    std::string text = describe(title);
    forEachState(states, [&](uint32_t state) { button.setTitle(text, state); });
}

void UIButtonExt::setTitleColorExt(ui::Button& button, std::optional<Color> color, uint32_t states)
{
    forEachState(states, [&](uint32_t state) { button.setTitleColor(color, state); });
}

void UIButtonExt::setTitleShadowColorExt(ui::Button& button, std::optional<Color> color, uint32_t states)
{
    forEachState(states, [&](uint32_t state) { button.setTitleShadowColor(color, state); });
}

void UIButtonExt::setImageExt(ui::Button& button, const Image& image, uint32_t states)
{
    forEachState(states, [&](uint32_t state) { button.setImage(image, state); });
}

void UIButtonExt::setBackgroundImageExt(ui::Button& button, const Image& image, uint32_t states)
{
    forEachState(states, [&](uint32_t state) { button.setBackgroundImage(image, state); });
}

void UIButtonExt::setDefaultTitleColorsForStates(ui::Button& button)
{
    button.setTitleColor(Color::white(1, double(0.7f)), ui::ControlState::Normal);
    button.setTitleColor(Color::white(1), ui::ControlState::Highlighted);
    button.setTitleColor(Color::white(1), ui::ControlState::Selected);
    button.setTitleColor(Color::white(1, double(0.3f)), ui::ControlState::Disabled);
}

std::shared_ptr<ui::Button> UIButtonExt::buttonWithFrame(const Rect& frame, uint32_t autoresizing, Point margins,
                                                         const std::string& title, const Image& image,
                                                         ui::Control::Action action, bool, bool clearBackground)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    // The insets go in top, left, bottom, right order, so margins {4, 2} give 2 above and below
    // and 4 at the sides.
    button->setImageEdgeInsets({margins.y, margins.x, margins.y, margins.x});
    button->setAutoresizingMask(autoresizing);
    button->setBackgroundColor(clearBackground ? Color::clear() : Color::black().withAlpha(0.5));
    button->titleLabel().setShadowOffset({0, -1});
    button->setExclusiveTouch(true);
    // Images, titles and shadow colours go to all four states. The title colours then come from
    // setDefaultTitleColorsForStates, which sets each state separately.
    setImageExt(*button, image, AllStates);
    setTitleExt(*button, title, AllStates);
    setTitleShadowColorExt(*button, Color::clear(), AllStates);
    setDefaultTitleColorsForStates(*button);
    // When the action tests false, no handler is added and the button only shows its states.
    if (action)
        button->addAction(ui::ControlEvent::TouchUpInside, std::move(action));
    return button;
}
