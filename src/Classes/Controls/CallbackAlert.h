#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/AlertPanelView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A modal alert whose every button carries its own block, run when that button is pressed. While shown it
// keeps itself alive; after a press it lets itself go at the end of the run loop's current pass.
class CallbackAlert : public ui::AlertPanelViewDelegate, public std::enable_shared_from_this<CallbackAlert> {
public:
    using Block = std::function<void()>;

    // No buttons yet; the alert is at most 390 points high.
    static std::shared_ptr<CallbackAlert> create(const std::string& title, const std::string& message);
    // With a cancel button (index 0) running `cancelBlock` (may be empty); at most 310 points high.
    static std::shared_ptr<CallbackAlert> create(const std::string& title, const std::string& message,
                                                 const std::string& cancelTitle, Block cancelBlock);
    ~CallbackAlert() override;

    // A button and its block (an empty block does nothing), at the next index.
    void addButtonWithTitle(const std::string& title, Block block);
    void show();
    // With YES the alert goes away, running no block, when the application enters the background.
    void dismissOnAppResign(bool dismiss) { m_autoDismiss = dismiss; }
    bool autoDismiss() const { return m_autoDismiss; }
    // The package's alert, for the stacked button layout and the like.
    const std::shared_ptr<ui::AlertPanelView>& alert() const { return m_alert; }

    void alertPanelViewClickedButtonAtIndex(ui::AlertPanelView& alert, int buttonIndex) override;

private:
    CallbackAlert(const std::string& title, const std::string& message, std::optional<std::string> cancelTitle);
    void start();
    void appGoingToBackground();
    void releaseSelfAfterThisPass();

    std::shared_ptr<ui::AlertPanelView> m_alert;
    bool m_autoDismiss = false;
    std::vector<Block> m_blocks;             // the block at i belongs to the alert's button at index i
    std::shared_ptr<CallbackAlert> m_self;   // set while shown
    NotificationCenter::Token m_backgroundObserver = 0;
};
