/*
 * Builds and switches the views laid over the capture screen's root. The count-down label and the
 * front-flash view are made once in the constructor: the label is added hidden, and the flash is
 * held until it is shown. The dim button is made on demand and found again by its tag. The root is
 * held by reference, so it must outlive this object.
 */
#include "src/Classes/LockScreen/LockScreenOverlays.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

#include <string>

namespace {

constexpr double frontFlashAlpha = 0.8;
constexpr double dimViewAlpha = 0.95;
constexpr double countDownFontSize = 150;

}

LockScreenOverlays::LockScreenOverlays(ui::View& root, bool dimScreen, std::function<void()> stop)
    : m_root(root), m_dimScreen(dimScreen), m_stop(std::move(stop))
{
    m_countDownLabel = std::make_shared<ui::Label>();
    m_countDownLabel->setAccessibilityIdentifier("countDownLabel");
    m_countDownLabel->setFont(Font::boldSystemFont(countDownFontSize));
    m_countDownLabel->setTextColor(Color::white(1));
    m_countDownLabel->setTextAlignment(TextAlignment::Center);
    m_countDownLabel->layer().setShadowColor(Color::black());
    m_countDownLabel->layer().setShadowOffset({2, 2});
    m_countDownLabel->layer().setShadowOpacity(0.7);
    m_countDownLabel->layer().setShadowRadius(2);
    m_countDownLabel->setHidden(true);
    m_countDownLabel->setUserInteractionEnabled(false);
    m_countDownLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(m_countDownLabel);

    // Sized to the root now and resized along with it; it joins the root only when the flash is
    // shown.
    m_frontFlashView = std::make_shared<ui::View>(root.bounds());
    m_frontFlashView->setAccessibilityIdentifier("frontFlashView");
    m_frontFlashView->setBackgroundColor(Color::white(1));
    m_frontFlashView->setAlpha(frontFlashAlpha);
    m_frontFlashView->setUserInteractionEnabled(false);
    m_frontFlashView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
}

void LockScreenOverlays::showCountDown(std::optional<int> seconds)
{
    if (seconds)
        addStealthModeView();   // a run is on: the count-down runs under the dim view too
    // No seconds clears the text and hides the label; 3 shows "3", brought above the dim view just
    // added.
    m_countDownLabel->setText(seconds ? std::to_string(*seconds) : std::string());
    m_countDownLabel->setHidden(!seconds);
    if (seconds)
        m_root.bringSubviewToFront(*m_countDownLabel);
}

void LockScreenOverlays::showFrontFlash(bool shown, ui::View& below)
{
    if (shown) {
        // Reset to the root's current bounds, which may have changed while the view was out of the
        // hierarchy.
        m_frontFlashView->setFrame(m_root.bounds());
        m_root.insertSubviewAbove(m_frontFlashView, below);
    } else {
        m_frontFlashView->removeFromSuperview();
    }
}

void LockScreenOverlays::addStealthModeView()
{
    // The tag keeps this to one dim view: a second call finds the existing one and adds none.
    if (!m_dimScreen || m_root.viewWithTag(dimViewTag))
        return;
    auto dim = ui::Button::create(ui::ButtonType::Custom, m_root.bounds());
    dim->setTag(dimViewTag);
    dim->setAccessibilityIdentifier("dimView");
    dim->setBackgroundColor(Color::black());
    dim->setAlpha(dimViewAlpha);
    dim->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The button keeps its own copy of the stop callback rather than a pointer to this object.
    dim->addAction(ui::ControlEvent::TouchUpInside, [stop = m_stop](ui::Control&) { stop(); });
    m_root.addSubview(dim);
    m_root.bringSubviewToFront(*dim);
}

void LockScreenOverlays::removeStealthModeView()
{
    if (ui::View* dim = m_root.viewWithTag(dimViewTag))
        dim->removeFromSuperview();
}
