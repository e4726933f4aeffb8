/*
 * Builds an alert or action sheet as a full-screen view controller on top of the alert panel.
 * loadView turns the controller's actions into panel buttons and puts the panel on a dimmed view
 * the size of the screen. The panel keeps a table from button index to action index, so a press
 * reaches press with the action's own index. viewDidLayoutSubviews centres the panel, or pins an
 * action sheet's panel near the bottom edge. press dismisses the controller and runs the action's
 * handler in the dismissal's completion.
 */
#include "platform/ui/controls/AlertController.h"

#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/drawing/SystemColors.h"

namespace ui {

// The panel an alert controller shows: its buttons answer the controller, and its text fields sit between
// the message and the buttons. Panel button i is action `actionOfButton[i]`.
class AlertControllerPanel : public AlertPanelView {
public:
    AlertControllerPanel(AlertController& controller, std::optional<std::string> cancelTitle,
                         std::vector<std::string> otherTitles, std::vector<size_t> actionOfButton)
        : AlertPanelView(controller.title(), controller.message(), std::move(cancelTitle), std::move(otherTitles)),
          m_controller(controller),
          m_actionOfButton(std::move(actionOfButton))
    {
        // The controller keeps ownership of the fields; the panel only adds them as subviews and
        // places them in layoutSubviews.
        for (auto& field : controller.textFields())
            addSubview(field);
    }

    void layoutSubviews() override
    {
        AlertPanelView::layoutSubviews();
        // Runs after the base layout because the base computes accessoryRect, which
        // layOutTextFields reads.
        layOutTextFields(m_controller.textFields());
    }

protected:
    // Reserves room for the fields between message and buttons, e.g. two fields take 2 * 30 + 6 =
    // 66 points.
    double accessoryHeight() const override { return textFieldsHeight(m_controller.textFields().size()); }

    void onButtonPress(Button& button) override
    {
        // The base gives each button its panel index as its tag; the table turns it into an action
        // index, and an index past the table is ignored. Unlike the base, this neither tells a
        // delegate nor dismisses the panel; the controller's dismissal takes the view away.
        size_t index = size_t(button.tag());
        if (index < m_actionOfButton.size())
            m_controller.press(m_actionOfButton[index]);
    }

private:
    AlertController& m_controller;
    std::vector<size_t> m_actionOfButton;
};

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : m_message(std::move(message)), m_style(style)
{
    setTitle(std::move(title));
    // The dimmed view covers the whole screen, so the alert is presented over full screen.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void AlertController::addAction(AlertAction action) { m_actions.push_back(std::move(action)); }

void AlertController::addTextField(const std::function<void(TextField&)>& configure)
{
    auto field = std::make_shared<TextField>();
    field->setBorderStyle(TextBorderStyle::Line);
    field->setBackgroundColor(Color::white(1));
    field->setFont(Font::systemFont(13));
    if (configure)
        configure(*field);
    m_textFields.push_back(std::move(field));
}

void AlertController::loadView()
{
    auto dim = std::make_shared<View>(Screen::main().bounds());
    dim->setBackgroundColor(Color::black().withAlpha(0.4));
    // The (first) cancel action takes the panel's cancel button; the others follow in order.
    std::optional<std::string> cancelTitle;
    std::vector<std::string> otherTitles;
    std::vector<size_t> actionOfButton;
    // cancelIndex equal to the action count means no cancel action. The loop stops at the first
    // Cancel, so any later Cancel becomes an ordinary button. Example: actions [OK, Cancel,
    // Delete] give cancel title Cancel, other titles [OK, Delete] and actionOfButton [1, 0, 2].
    size_t cancelIndex = m_actions.size();
    for (size_t i = 0; i < m_actions.size() && cancelIndex == m_actions.size(); ++i)
        if (m_actions[i].style == AlertActionStyle::Cancel) {
            cancelIndex = i;
            cancelTitle = m_actions[i].title;
            actionOfButton.push_back(i);
        }
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (i != cancelIndex) {
            otherTitles.push_back(m_actions[i].title);
            actionOfButton.push_back(i);
        }
    m_panel = std::make_shared<AlertControllerPanel>(*this, cancelTitle, otherTitles, actionOfButton);
    if (m_style == AlertControllerStyle::ActionSheet)
        m_panel->setButtonLayout(AlertButtonLayout::Stacked);
    // Buttons are coloured by panel index, so the action is looked up through actionOfButton;
    // index 0 is the cancel button when there is one.
    for (size_t i = 0; i < actionOfButton.size(); ++i)
        if (m_actions[actionOfButton[i]].style == AlertActionStyle::Destructive)
            m_panel->buttonAtIndex(int(i))->setTitleColor(systemRedColor(), ControlState::Normal);
    dim->addSubview(m_panel);
    setView(std::move(dim));
}

void AlertController::viewDidLayoutSubviews()
{
    // Layout can run before loadView has built the panel.
    if (!m_panel)
        return;
    // The panel sizes itself in its own layout, so its height must be current before it is
    // positioned.
    m_panel->layoutIfNeeded();
    Rect bounds = view().bounds();
    Rect panel = m_panel->frame();
    // An action sheet sits 10 points above the bottom edge: with bounds height 600 and panel
    // height 200, its centre y is 600 - 10 - 100 = 490.
    if (m_style == AlertControllerStyle::ActionSheet)
        m_panel->setCenter({bounds.midX(), bounds.maxY() - 10 - panel.height() / 2});
    else
        m_panel->setCenter(bounds.center());
}

void AlertController::press(size_t actionIndex)
{
    // Only the first press counts, so a second tap during the dismissal neither dismisses twice
    // nor runs a second handler.
    if (m_pressed || actionIndex >= m_actions.size())
        return;
    m_pressed = true;
    // Copied so the completion holds its own handler rather than a reference into m_actions.
    auto handler = m_actions[actionIndex].handler;
    dismissViewController(true, [handler] {
        if (handler)
            handler();
    });
}

}
