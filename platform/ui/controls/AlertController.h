#pragma once
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/TextField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertPanelView;

enum class AlertControllerStyle { ActionSheet, Alert };
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;   // runs once the alert has been dismissed
};

// An alert or action sheet presented as a view controller over the whole screen: a title, a message, optional
// text fields and actions; pressing an action dismisses the alert, then runs the action's handler.
class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style = AlertControllerStyle::Alert);

    const std::string& message() const { return m_message; }
    AlertControllerStyle preferredStyle() const { return m_style; }
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return m_actions; }
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_textFields; }

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    friend class AlertControllerPanel;
    void press(size_t actionIndex);

    std::string m_message;
    AlertControllerStyle m_style;
    std::vector<AlertAction> m_actions;
    std::vector<std::shared_ptr<TextField>> m_textFields;
    std::shared_ptr<AlertPanelView> m_panel;
    bool m_pressed = false;
};

}
