#pragma once
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "src/Classes/PZAlertView/PZAlertAction.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the two custom alerts share: title, message, tag, the action list (the cancel action first, then the
// others in order; a button's index is its action's place), the pressed index, the rotation flag, and the way
// a press ends: the index is recorded, the action's block runs, the delegate hears it, and 0.1 s later the
// alert leaves the manager's stack.
class PZQueuedAlert : public ui::View {
public:
    static constexpr double removalDelay = 0.1;

    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    const std::vector<PZAlertAction>& actions() const { return m_actions; }
    bool hasCancelAction() const { return m_hasCancel; }
    int clickedButton() const { return m_clickedButton; }
    bool canRotate() const { return m_canRotate; }
    virtual ui::Label* messageLabel() { return nullptr; }

    // Builds the controls and hands the alert to the manager 0.1 s later.
    void show();
    virtual void dismissWithClickedButtonIndex(int buttonIndex, bool animated) = 0;

    static std::string titleFromAction(const PZAlertAction& action) { return action.title; }
    static void executeBlockFromAction(const PZAlertAction& action);

protected:
    PZQueuedAlert(std::string title, std::string message, int tag, std::vector<PZAlertAction> otherActions,
                  std::optional<PZAlertAction> cancelAction, Rect frame);
    // The titles-only initialisers' actions.
    static std::vector<PZAlertAction> actionsFromTitles(const std::vector<std::string>& titles);
    static std::optional<PZAlertAction> actionFromTitle(const std::optional<std::string>& title);
    // Shows the alert, its maker letting it go at the end of the run loop's pass.
    static void showAndRelease(std::shared_ptr<PZQueuedAlert> alert);
    virtual void buildControls() = 0;
    virtual void tellDelegate(int buttonIndex) = 0;
    // Records the index, runs the block, tells the delegate, and removes the alert after the delay. A second
    // press while the first is being handled does nothing.
    void finishPress(int buttonIndex);
    bool isBeingDismissed() const { return m_dismissing; }
    void setDismissing() { m_dismissing = true; }
    void setCanRotate(bool canRotate) { m_canRotate = canRotate; }
    std::vector<PZAlertAction> m_actions;

private:
    std::string m_title;
    std::string m_message;
    bool m_hasCancel = false;
    int m_clickedButton = -1;
    bool m_canRotate = true;
    bool m_dismissing = false;
};
