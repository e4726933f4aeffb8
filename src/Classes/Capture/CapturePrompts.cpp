/*
 * Decides when the capture screen shows its prompts and acts on the answers, with user defaults
 * holding the launch counters and the shown flags. showFriendMailPopIfNeeded and
 * showReviewIfNeeded each restart a one-shot timer whose check runs on the main queue after
 * checkDelay. That check then needs mayPrompt and at least promptAfterLaunches counted launches
 * before it shows an alert. Every alert comes back through alertViewClickedButtonAtIndex, which
 * tells them apart by tag and clears the shown flag that blocks later checks. Mail and the
 * promotion's answer go to FriendMail and CapturePromotion, which are built from the same host
 * callbacks.
 */
#include "src/Classes/Capture/CapturePrompts.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/StoreReviewController.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/AppDelegate/ReviewPrompt.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

namespace {

constexpr char friendMailShownKey[] = "friend_mail_shown";
constexpr char reviewedKey[] = "Reviewed699";
constexpr char updateNoticeShownKey[] = "Version3.2_First_Launch";

// Writes through the shared defaults and synchronizes at once; `what` is handed to
// synchronizeDefaults as the value's label.
void store(const std::function<void(UserDefaults&)>& write, const char* what)
{
    write(defaults());
    synchronizeDefaults(what);
}

}

// m_host is declared before both parts, so it has already been moved in when their hosts copy its
// callbacks; reordering the fields would make them copy from an emptied Host.
CapturePrompts::CapturePrompts(Host host)
    : m_host(std::move(host)),
      m_friendMail(
          std::make_shared<FriendMail>(FriendMail::Host{m_host.present, m_host.dismissPresented, m_host.setIsVisible})),
      m_promotion(
          std::make_shared<CapturePromotion>(CapturePromotion::Host{m_host.isReachable, m_host.dismissPresented}))
{
}

// makeAlert and scheduleCheck call shared_from_this and weak_from_this, which need the object to
// be owned by a shared_ptr such as this one; shared_from_this throws otherwise.
std::shared_ptr<CapturePrompts> CapturePrompts::create(Host host)
{
    return std::make_shared<CapturePrompts>(std::move(host));
}

void CapturePrompts::requestReviewIfDue()
{
    const double now = reviewprompt::currentTime();
    // The one-time flag wins. It is cleared and saved before the request so that it fires once,
    // and that request is queued on the main queue. Otherwise reviewprompt decides from the stored
    // last request date.
    if (settings::readBool(defaults(), keys::showFirstReviewAlertAsUserReviewedFirstSet)) {
        store([](UserDefaults& d) { d.setBool(false, keys::showFirstReviewAlertAsUserReviewedFirstSet); },
              "Review flag");
        dispatch::mainQueue().async([] { StoreReviewController::requestReview(); });
        reviewprompt::updateLastReviewRequestDate(defaults(), now);
    } else if (reviewprompt::shouldRequestReview(defaults(), now)) {
        StoreReviewController::requestReview();
        reviewprompt::updateLastReviewRequestDate(defaults(), now);
    }
}

// The delegate is held weakly, so a pending alert does not keep the prompts alive;
// alertViewClickedButtonAtIndex switches on the tag set here.
std::shared_ptr<ui::AlertView> CapturePrompts::makeAlert(const std::string& title, const std::string& message,
                                                         std::optional<std::string> cancel,
                                                         std::vector<std::string> buttons, int tag)
{
    auto alert =
        std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(shared_from_this()),
                                        std::move(cancel), std::move(buttons));
    alert->show();
    alert->setTag(tag);
    return alert;
}

void CapturePrompts::scheduleCheck(std::shared_ptr<dispatch::Timer>& timer, void (CapturePrompts::*check)())
{
    // Cancels any pending check of the same kind, so repeated calls leave one timer; while either
    // dialog is up, none is scheduled at all.
    if (timer)
        timer->invalidate();
    timer.reset();
    if (m_friendDialogShown || m_reviewDialogShown)
        return;
    // The timer captures a weak pointer, so a released CapturePrompts skips the check; the hop to
    // the main queue runs the check on the main thread whichever thread fires the timer.
    timer = dispatch::Timer::scheduled(checkDelay, false, [weak = weak_from_this(), check](dispatch::Timer&) {
        dispatch::mainQueue().async([weak, check] {
            if (auto prompts = weak.lock())
                (prompts.get()->*check)();
        });
    });
}

bool CapturePrompts::mayPrompt() const
{
    // A missing isVisible or runActive callback does not block; an automatic run blocks only when
    // the isAutoOn setting is on and runActive reports true.
    if (m_host.isVisible && !m_host.isVisible())
        return false;
    if (ui::Application::shared().applicationState() != ui::ApplicationState::Active)
        return false;
    if (settings::readBool(defaults(), keys::isAutoOn) && m_host.runActive && m_host.runActive())
        return false;
    return !m_friendDialogShown && !m_reviewDialogShown;
}

void CapturePrompts::showFriendMailPopIfNeeded()
{
    scheduleCheck(m_friendCheck, &CapturePrompts::showFriendMailPopIfNeededDelayed);
}

void CapturePrompts::showFriendMailPopIfNeededDelayed()
{
    if (!mayPrompt())
        return;
    // With promptAfterLaunches at 10, a stored count of 10 or more with the friend_mail_shown flag
    // unset shows the prompt; a count of 9 does not.
    if (defaults().integerForKey(keys::countv699Mail) >= promptAfterLaunches
        && !defaults().boolForKey(friendMailShownKey))
        showMailToFriendPop();
}

void CapturePrompts::showMailToFriendPop()
{
    // Set before the alert appears, so checks that come meanwhile stop in scheduleCheck or
    // mayPrompt.
    m_friendDialogShown = true;
    m_alert =
        makeAlert("Send A Download Link",
                  "Would you like to share the Zentrix experience with friends and family? With just one tap, you "
                  "can send an email that includes an instant-download link. Would you like to do this now?",
                  "Yes!", {"Not Now", "No"}, friendMailTag);
}

void CapturePrompts::showMailToFriendMail()
{
    // The shown flag is saved only when the composer was presented; on a device without mail
    // nothing is stored and the next check shows the prompt again.
    if (m_friendMail->compose())
        saveMailFriendShown();
}

void CapturePrompts::saveMailFriendShown()
{
    store([](UserDefaults& d) { d.setBool(true, friendMailShownKey); }, "Friend mail");
}
void CapturePrompts::resetMailFriendCount()
{
    store([](UserDefaults& d) { d.setInteger(0, keys::countv699Mail); }, "Friend mail count");
}

void CapturePrompts::showReviewIfNeeded() { scheduleCheck(m_reviewCheck, &CapturePrompts::showReviewIfNeededDelayed); }

void CapturePrompts::showReviewIfNeededDelayed()
{
    // The store host must be reachable as well; without an isReachable callback the rate prompt
    // never shows.
    const bool reachable = m_host.isReachable && m_host.isReachable(storeWebHost);
    if (!reachable || !mayPrompt())
        return;
    if (defaults().integerForKey(keys::countv699Review) >= promptAfterLaunches && !defaults().boolForKey(reviewedKey))
        showReview();
}

void CapturePrompts::showReview()
{
    m_reviewDialogShown = true;
    m_alert = makeAlert("Enjoying Zentrix?", "Please review our app and let everyone know how amazing it is.",
                        "Ask me later", {"Yes, I'll give it 5 stars!", "I hate criticizing"}, rateTag);
}

void CapturePrompts::showReviewDialog()
{
    // Saves the reviewed flag before leaving for the reviews, so the rate prompt is not offered
    // again.
    saveReviewShown();
    if (m_host.gotoReviews)
        m_host.gotoReviews();
}

void CapturePrompts::saveReviewShown()
{
    store([](UserDefaults& d) { d.setBool(true, reviewedKey); }, "Review prompt");
}
void CapturePrompts::resetReviewCount()
{
    store([](UserDefaults& d) { d.setInteger(0, keys::countv699Review); }, "Review count");
}

bool CapturePrompts::checkForAppUpdateLaunch()
{
    // Shown at most once: the flag is saved before the alert appears.
    if (defaults().boolForKey(updateNoticeShownKey))
        return false;
    store([](UserDefaults& d) { d.setBool(true, updateNoticeShownKey); }, "Update notice");
    m_alert = makeAlert(localized("Thank You for Updating\nZentrix!"),
                        localized("New options have been\nadded to the Settings screen\nto improve your experience."),
                        std::nullopt, {localized("Cancel"), localized("Help"), localized("Settings")}, updateNoticeTag);
    // A run that is going when the notice appears is stopped through the host.
    if (m_host.runActive && m_host.runActive() && m_host.stopRun)
        m_host.stopRun();
    return true;
}

void CapturePrompts::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    switch (alert.tag()) {
    case friendMailTag:
        // Cleared for any button, so scheduled checks can run again.
        m_friendDialogShown = false;
        if (buttonIndex == 0)
            showMailToFriendMail();
        else if (buttonIndex == 1)
            resetMailFriendCount();
        else if (buttonIndex == 2)
            saveMailFriendShown();
        break;
    case rateTag:
        m_reviewDialogShown = false;
        if (buttonIndex == 0)
            resetReviewCount();
        else if (buttonIndex == 1)
            showReviewDialog();
        else if (buttonIndex == 2)
            saveReviewShown();
        break;
    case updateNoticeTag:
        // Cancel does nothing; the update notice has no dialog flag to clear.
        if (buttonIndex == 1 && m_host.openHelpScreen)
            m_host.openHelpScreen();
        else if (buttonIndex == 2 && m_host.showSettings)
            m_host.showSettings();
        break;
    // Alerts with other tags are ignored.
    default: break;
    }
}
