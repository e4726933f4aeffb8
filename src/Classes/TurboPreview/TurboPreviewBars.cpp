/*
 * Makes the preview's bar buttons and places them by hand. build first clears any buttons already
 * on the bars, then puts Back and Done at fixed frames at the ends of the navigation bar and
 * spreads the five toolbar buttons evenly across the toolbar. Each button's touch-up calls its
 * Actions callback. Arrow enablement lives in two flags that are applied again on each build, so a
 * rebuild keeps the arrows as they were last set.
 */
#include "src/Classes/TurboPreview/TurboPreviewBars.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"

#include <utility>

namespace {

// The alpha an arrow takes when it cannot step.
constexpr double disabledArrowAlpha = 0.35;

// A system text button with a white, localized title.
std::shared_ptr<ui::Button> titled(const std::string& title, const char* identifier,
                                   const std::function<void()>& action)
{
    auto button = ui::Button::create(ui::ButtonType::System);
    button->setTitle(localized(title), ui::ControlState::Normal);
    button->setTitleColor(Color::white(1), ui::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    button->addAction(ui::ControlEvent::TouchUpInside, [action](ui::Control&) { action(); });
    return button;
}

// An image button at the given size; the selected image is optional and used only by the mark
// button.
std::shared_ptr<ui::Button> pictured(const char* normal, const char* selected, Size size, const char* identifier,
                                     const std::function<void()>& action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, size.width, size.height});
    button->setImage(ui::imageNamed(normal), ui::ControlState::Normal);
    if (selected)
        button->setImage(ui::imageNamed(selected), ui::ControlState::Selected);
    button->setAccessibilityIdentifier(identifier);
    button->addAction(ui::ControlEvent::TouchUpInside, [action](ui::Control&) { action(); });
    return button;
}

// Side by side with equal flexible spaces before, between and after them, each centred on the bar's height.
void spread(ui::View& bar, const std::vector<ui::Button*>& items)
{
    const Rect b = bar.bounds();
    double used = 0;
    for (ui::Button* item : items)
        used += item->frame().width();
    // Worked example: a 320-wide toolbar holds 96 + 44 + 30 + 44 + 75 = 289 points of buttons,
    // leaving (320 - 289) / 6 ≈ 5.2 per gap. When the buttons are wider than the bar, the gap
    // clamps to 0 and they run past the right edge.
    const double gap = std::max(0.0, (b.width() - used) / double(items.size() + 1));
    double x = gap;
    for (ui::Button* item : items) {
        const Size size = item->frame().size;
        item->setFrame({x, (b.height() - size.height) / 2, size.width, size.height});
        x += size.width + gap;
    }
}

}

void TurboPreviewBars::build(ui::NavigationController& navigation, const State& state, const Actions& actions)
{
    remove();
    ui::NavigationBar& top = navigation.navigationBar();
    m_back = titled("Back", "turboBack", actions.back);
    m_back->setFrame({8, 0, 64, ui::NavigationBar::height});
    m_done = titled("Done", "turboDone", actions.done);
    // Done is 64 wide and starts 72 from the right edge, which leaves the same 8-point margin Back
    // has on the left.
    m_done->setFrame({top.bounds().width() - 72, 0, 64, ui::NavigationBar::height});
    top.addSubview(m_back);
    top.addSubview(m_done);

    ui::NavigationBar& bottom = navigation.toolbar();
    // The label names the mode a tap switches to, not the mode shown.
    m_toggle = titled(state.allFrames ? "Selected" : "All Images", "turboToggle", actions.toggle);
    m_toggle->setFrame({0, 0, 96, ui::NavigationBar::height});
    m_previous = pictured("UIBarButtonItemArrowLeft", nullptr, {44, 44}, "turboPrevious", actions.previous);
    m_select = pictured("round_empty_btn", "round_check_btn", {30, 30}, "turboSelect", actions.select);
    m_select->setSelected(state.frameMarked);
    m_next = pictured("UIBarButtonItemArrowRight", nullptr, {44, 44}, "turboNext", actions.next);
    // The stored arrow flags are applied as soon as both arrows exist, so a rebuild does not reset
    // them to enabled.
    applyArrows();
    m_save = pictured("down_arrow", nullptr, {75, 44}, "turboSave", actions.save);
    m_save->setTitle(localized("Save"), ui::ControlState::Normal);
    m_save->setTitleColor(Color::rgba(42 / 255.0, 126 / 255.0, 246 / 255.0), ui::ControlState::Normal);
    m_save->titleLabel().setFont(Font::systemFont(12));
    // The 40-point right inset keeps the arrow image from the right part of the button, where the
    // title is drawn.
    m_save->setImageEdgeInsets({0, 0, 0, 40});
    m_save->setTitleEdgeInsets({0, 0, 0, 0});
    for (const auto& item : {m_toggle, m_previous, m_select, m_next, m_save})
        bottom.addSubview(item);
    // The order here is the left-to-right order on the toolbar.
    spread(bottom, {m_toggle.get(), m_previous.get(), m_select.get(), m_next.get(), m_save.get()});
}

void TurboPreviewBars::enableArrows(bool canGoBack, bool canGoForward)
{
    m_canGoBack = canGoBack;
    m_canGoForward = canGoForward;
    applyArrows();
}

void TurboPreviewBars::applyArrows()
{
    for (auto [arrow, enabled] : {std::pair{m_previous.get(), m_canGoBack}, std::pair{m_next.get(), m_canGoForward}}) {
        // Before any build the arrows are null; the flags are kept and applied by the next build.
        if (!arrow)
            continue;
        arrow->setEnabled(enabled);
        arrow->setAlpha(enabled ? 1.0 : disabledArrowAlpha);
    }
}

void TurboPreviewBars::remove()
{
    for (auto* item : {&m_back, &m_done, &m_toggle, &m_previous, &m_select, &m_next, &m_save}) {
        if (*item)
            (*item)->removeFromSuperview();
        // Every button is dropped, so a later build always starts from fresh ones.
        item->reset();
    }
}
