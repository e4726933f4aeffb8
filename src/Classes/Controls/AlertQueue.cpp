/*
 * Keeps at most one alert on screen. present appends to a first-in-first-out list and shows at
 * once only when nothing is shown. A dismissal reported for the shown alert moves to the next
 * waiting one whose stillApplies, if any, still returns true, and lapsed ones are dropped unseen.
 * withdraw removes a waiting alert or dismisses the shown one through its cancel index.
 */
#include "src/Classes/Controls/AlertQueue.h"

#include <algorithm>

void AlertQueue::present(std::shared_ptr<ui::AlertView> alert, std::function<bool()> stillApplies)
{
    m_waiting.push_back({std::move(alert), std::move(stillApplies)});
    if (!m_shown)
        showNext();
}

void AlertQueue::showOKAlert(const std::string& title, const std::string& message)
{
    present(std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(shared_from_this()),
                                            "OK"));
}

bool AlertQueue::isShownOrWaiting(const ui::AlertView& alert) const
{
    return m_shown.get() == &alert || std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Waiting& waiting) {
               return waiting.alert.get() == &alert;
           });
}

void AlertQueue::withdraw(const std::shared_ptr<ui::AlertView>& alert)
{
    std::erase_if(m_waiting, [&](const Waiting& waiting) { return waiting.alert == alert; });
    if (alert && alert == m_shown)
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), true);
}

void AlertQueue::withdrawAll()
{
    m_waiting.clear();
    if (m_shown)
        withdraw(m_shown);
}

void AlertQueue::alertDismissed(const ui::AlertView& alert)
{
    // Dismissals of any other alert are ignored, so the queue never advances twice for one alert.
    if (&alert == m_shown.get())
        showNext();
}

void AlertQueue::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) { alertDismissed(alert); }

void AlertQueue::showNext()
{
    // Cleared first, so if every waiting alert has lapsed nothing counts as shown and the next
    // present shows at once.
    m_shown.reset();
    while (!m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (next.stillApplies && !next.stillApplies())
            continue;
        m_shown = std::move(next.alert);
        m_shown->show();
        return;
    }
}
