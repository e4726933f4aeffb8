/*
 * Builds the progress popup in code. The constructor makes the four controls with Cancel hidden.
 * loadView sizes and styles them inside a dark panel and wires Cancel to Click_Cancel, and
 * viewDidLoad sets Cancel's localized title. Each accessor loads the view first, so callers can
 * fill in text before the popup is shown.
 */
#include "src/Classes/Controls/ScreenPopup.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/Export/ExportPopupRoute.h"

ScreenPopup::ScreenPopup()
    : ui::ViewController(interfaceName),
      m_indicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge)),
      m_title(std::make_shared<ui::Label>()),
      m_message(std::make_shared<ui::Label>()),
      m_cancel(ui::Button::create(ui::ButtonType::System))
{
    // Set here and not in loadView, so HideButton calls made before the view loads are not
    // overridden.
    m_cancel->setHidden(true);
}

ui::ActivityIndicatorView& ScreenPopup::indicator()
{
    // Called only to force loading; the outlets are styled and placed in loadView.
    view();
    return *m_indicator;
}

ui::Label& ScreenPopup::lblTitle()
{
    view();
    return *m_title;
}

ui::Label& ScreenPopup::lblMessage()
{
    view();
    return *m_message;
}

ui::Button& ScreenPopup::btnCancel()
{
    view();
    return *m_cancel;
}

// The interface: a dark 260 x 130 panel, the indicator on the left, title and message beside it, Cancel below.
void ScreenPopup::loadView()
{
    auto panel = std::make_shared<ui::View>(Rect{0, 0, 260, 130});
    panel->setAccessibilityIdentifier("progressPopup");
    panel->setBackgroundColor(Color::white(0.1, 0.85));
    m_indicator->setFrame({16, 24, 37, 37});
    // It animates from the start, and with hidesWhenStopped off it stays visible even once
    // stopped.
    m_indicator->startAnimating();
    m_indicator->setHidesWhenStopped(false);
    m_title->setFrame({66, 18, 180, 22});
    m_title->setFont(Font::boldSystemFont(16));
    m_title->setTextColor(Color::white(1));
    m_message->setFrame({66, 40, 180, 40});
    m_message->setFont(Font::systemFont(13));
    m_message->setTextColor(Color::white(0.85));
    m_message->setNumberOfLines(2);
    m_cancel->setFrame({80, 88, 100, 32});
    m_cancel->setAccessibilityIdentifier("progressPopupCancel");
    m_cancel->setTintColor(Color::white(1));
    m_cancel->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { Click_Cancel(); });
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{m_indicator, m_title, m_message, m_cancel})
        panel->addSubview(view);
    setView(panel);
}

void ScreenPopup::viewDidLoad() { m_cancel->setTitle(localized("Cancel"), ui::ControlState::Normal); }

void ScreenPopup::HideButton(bool hide) { m_cancel->setHidden(hide); }

void ScreenPopup::Click_Cancel()
{
    // When the application delegate is not an ExportPopupRoute, the button does nothing.
    if (auto* route = dynamic_cast<ExportPopupRoute*>(ui::Application::shared().delegate()))
        route->dismissExportPopupOfReviewScreen();
}
