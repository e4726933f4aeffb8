/*
 * Holds the shared base of the custom alerts and its two steps with the manager: show builds the
 * subclass's controls and queues the alert for the manager a tenth of a second later, and
 * finishPress records the pressed index, runs its action's block, tells the delegate and queues
 * the removal after the same delay. The queued main-queue blocks hold the alert alive until they
 * run.
 */
#include "src/Classes/PZAlertView/PZQueuedAlert.h"

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/PZAlertView/PZAlertViewManager.h"

PZQueuedAlert::PZQueuedAlert(std::string title, std::string message, int tag, std::vector<PZAlertAction> otherActions,
                             std::optional<PZAlertAction> cancelAction, Rect frame)
    : ui::View(frame), m_title(std::move(title)), m_message(std::move(message)), m_hasCancel(cancelAction.has_value())
{
    setTag(tag);
    // Cancel goes first, so with a cancel action its button is index 0 and the others start at 1;
    // without one they start at 0.
    if (cancelAction)
        m_actions.push_back(std::move(*cancelAction));
    for (auto& action : otherActions)
        m_actions.push_back(std::move(action));
}

void PZQueuedAlert::executeBlockFromAction(const PZAlertAction& action)
{
    if (action.block)
        action.block();
}

std::vector<PZAlertAction> PZQueuedAlert::actionsFromTitles(const std::vector<std::string>& titles)
{
    std::vector<PZAlertAction> actions;
    for (const auto& title : titles)
        actions.push_back(PZAlertAction::titled(title));
    return actions;
}

std::optional<PZAlertAction> PZQueuedAlert::actionFromTitle(const std::optional<std::string>& title)
{
    if (!title)
        return std::nullopt;
    return PZAlertAction::titled(*title);
}

void PZQueuedAlert::showAndRelease(std::shared_ptr<PZQueuedAlert> alert)
{
    alert->show();
    // The empty block only holds its copy of the pointer until the main queue runs it, keeping the
    // alert alive through the current pass.
    dispatch::mainQueue().async([alert] {});
}

void PZQueuedAlert::show()
{
    buildControls();
    auto self = std::static_pointer_cast<PZQueuedAlert>(shared_from_this());
    dispatch::mainQueue().after(0.1, [self] { PZAlertViewManager::instance().addAlertView(self); });
}

void PZQueuedAlert::finishPress(int buttonIndex)
{
    m_clickedButton = buttonIndex;
    // An index outside the actions, e.g. -1, runs no block but still reaches the delegate and
    // removes the alert.
    if (buttonIndex >= 0 && size_t(buttonIndex) < m_actions.size())
        executeBlockFromAction(m_actions[size_t(buttonIndex)]);
    tellDelegate(buttonIndex);
    auto self = std::static_pointer_cast<PZQueuedAlert>(shared_from_this());
    dispatch::mainQueue().after(removalDelay, [self] { PZAlertViewManager::instance().removeAlertView(*self); });
}
