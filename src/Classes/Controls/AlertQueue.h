#pragma once
#include "platform/ui/controls/AlertView.h"

#include <deque>
#include <functional>
#include <memory>

// A screen's alerts, one at a time: one asked for while another is up waits for it, and is dropped when its
// cause has ended by then. Whoever is the alerts' delegate hands each dismissal on (`alertDismissed`); the queue
// is the delegate of alerts that only tell (`showOKAlert`). Main thread.
class AlertQueue : public ui::AlertViewDelegate, public std::enable_shared_from_this<AlertQueue> {
public:
    // Shows `alert` now, or after the ones before it; `stillApplies` (none: always) is asked again then.
    void present(std::shared_ptr<ui::AlertView> alert, std::function<bool()> stillApplies = {});
    // A notice with one "OK" button, in the queue.
    void showOKAlert(const std::string& title, const std::string& message);
    bool isShownOrWaiting(const ui::AlertView& alert) const;
    // Takes `alert` out of the queue, or off the screen as its cancel button would.
    void withdraw(const std::shared_ptr<ui::AlertView>& alert);
    // Every alert of the queue goes, the one on screen as its cancel button would take it: its screen has gone.
    void withdrawAll();
    // The alert on screen has gone: the next one comes.
    void alertDismissed(const ui::AlertView& alert);
    const std::shared_ptr<ui::AlertView>& shown() const { return m_shown; }

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    struct Waiting {
        std::shared_ptr<ui::AlertView> alert;
        std::function<bool()> stillApplies;
    };
    void showNext();

    std::shared_ptr<ui::AlertView> m_shown;
    std::deque<Waiting> m_waiting;
};
