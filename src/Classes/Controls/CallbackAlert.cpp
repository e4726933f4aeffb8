/*
 * Wraps a package alert panel and keeps one block per button index; the overload with a cancel
 * title puts the cancel block at index 0. start makes this object the panel's delegate and
 * observes the application entering the background, both through weak references. show holds a
 * strong reference to itself until a press or a background dismissal, then lets it go on a later
 * main-queue pass.
 */
#include "src/Classes/Controls/CallbackAlert.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"

CallbackAlert::CallbackAlert(const std::string& title, const std::string& message,
                             std::optional<std::string> cancelTitle)
    : m_alert(std::make_shared<ui::AlertPanelView>(title, message, std::move(cancelTitle)))
{
}

std::shared_ptr<CallbackAlert> CallbackAlert::create(const std::string& title, const std::string& message)
{
    // The constructor is private and start needs weak_from_this, so the owning shared_ptr has to
    // exist before start runs.
    std::shared_ptr<CallbackAlert> alert(new CallbackAlert(title, message, std::nullopt));
    alert->m_alert->setMaxHeight(390);
    alert->start();
    return alert;
}

std::shared_ptr<CallbackAlert> CallbackAlert::create(const std::string& title, const std::string& message,
                                                     const std::string& cancelTitle, Block cancelBlock)
{
    std::shared_ptr<CallbackAlert> alert(new CallbackAlert(title, message, cancelTitle));
    alert->m_alert->setMaxHeight(310);
    // An empty block is replaced by a no-op, so every index in m_blocks can be called.
    alert->m_blocks.push_back(cancelBlock ? std::move(cancelBlock) : Block([] {}));
    alert->start();
    return alert;
}

void CallbackAlert::start()
{
    m_alert->setDelegate(weak_from_this());
    std::weak_ptr<CallbackAlert> weak = weak_from_this();
    m_backgroundObserver = NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidEnterBackgroundNotification, nullptr, [weak](const Notification&) {
            if (auto self = weak.lock())
                self->appGoingToBackground();
        });
}

CallbackAlert::~CallbackAlert()
{
    m_alert->setDelegate({});
    m_autoDismiss = false;
    NotificationCenter::defaultCenter().removeObserver(m_backgroundObserver);
}

void CallbackAlert::addButtonWithTitle(const std::string& title, Block block)
{
    m_alert->addButtonWithTitle(title);
    m_blocks.push_back(block ? std::move(block) : Block([] {}));
}

void CallbackAlert::show()
{
    m_self = shared_from_this();
    m_alert->show();
}

void CallbackAlert::alertPanelViewClickedButtonAtIndex(ui::AlertPanelView&, int buttonIndex)
{
    // The delegate is cleared before the block runs, so later callbacks from the panel no longer
    // reach this object.
    m_alert->setDelegate({});
    // An index with no block, such as -1, runs nothing.
    if (buttonIndex >= 0 && size_t(buttonIndex) < m_blocks.size())
        m_blocks[size_t(buttonIndex)]();
    releaseSelfAfterThisPass();
}

void CallbackAlert::appGoingToBackground()
{
    if (!m_autoDismiss)
        return;
    // Index -1 belongs to no block, so a background dismissal runs none.
    m_alert->dismissWithClickedButtonIndex(-1, false);
    releaseSelfAfterThisPass();
}

// The object stays valid while the block and the package's dismissal run; it goes once the pass is over.
void CallbackAlert::releaseSelfAfterThisPass()
{
    if (m_self)
        dispatch::mainQueue().async([keep = std::move(m_self)] {});
}
