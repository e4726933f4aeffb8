#pragma once
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Capture/CapturePromotion.h"
#include "src/Classes/Capture/FriendMail.h"

#include <functional>
#include <memory>
#include <string>

namespace dispatch {
class Timer;
}
namespace ui {
class ViewController;
}

// What the capture screen asks of the user beyond shooting: the system's review request, the tell-a-friend mail
// prompt, the rate prompt, the notice after an update, and the answer to the promotion dialog. Owned by the
// capture screen, which calls the review request as it comes back on screen; its delayed checks run on the
// main run loop's clock. The friend mail and the promotion's answer are parts of their own. Main thread.
class CapturePrompts : public ui::AlertViewDelegate, public std::enable_shared_from_this<CapturePrompts> {
public:
    // What the prompts need of the capture screen and the application.
    struct Host {
        std::function<bool()> isVisible;
        std::function<void(bool)> setIsVisible;
        std::function<bool()> runActive;
        std::function<void()> stopRun;
        std::function<bool(const std::string& hostName)> isReachable;
        std::function<void()> gotoReviews;
        std::function<void()> openHelpScreen;
        std::function<void()> showSettings;
        // Presents over the capture screen, animated; and dismisses what it presented.
        std::function<void(std::shared_ptr<ui::ViewController>)> present;
        std::function<void()> dismissPresented;
    };

    static constexpr int friendMailTag = 982;
    static constexpr int rateTag = 1023;
    static constexpr int updateNoticeTag = 147852;
    static constexpr double checkDelay = 1.0;
    static constexpr int promptAfterLaunches = 10;
    static constexpr const char* storeWebHost = CapturePromotion::storeWebHost;

    static std::shared_ptr<CapturePrompts> create(Host host);

    // The system review request: after the user first left the review screen, then at most every 30 days.
    void requestReviewIfDue();

    void showFriendMailPopIfNeeded();
    void showMailToFriendPop();
    void showMailToFriendMail();
    void saveMailFriendShown();
    void resetMailFriendCount();

    void showReviewIfNeeded();
    void showReview();
    void showReviewDialog();
    void saveReviewShown();
    void resetReviewCount();

    // Shows the notice once; YES when it did.
    bool checkForAppUpdateLaunch();

    bool friendDialogShown() const { return m_friendDialogShown; }
    bool reviewDialogShown() const { return m_reviewDialogShown; }

    // The composer of the tell-a-friend mail, and the answer to the promotion dialog and the store sheet.
    FriendMail& friendMail() { return *m_friendMail; }
    CapturePromotion& promotion() { return *m_promotion; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    explicit CapturePrompts(Host host);

private:
    // The conditions both prompts share: on screen, active, not over an automatic run, no prompt up.
    bool mayPrompt() const;
    void showFriendMailPopIfNeededDelayed();
    void showReviewIfNeededDelayed();
    // Cancels `timer` and schedules `check` after the delay, handed to the main queue when it fires.
    void scheduleCheck(std::shared_ptr<dispatch::Timer>& timer, void (CapturePrompts::*check)());
    std::shared_ptr<ui::AlertView> makeAlert(const std::string& title, const std::string& message,
                                             std::optional<std::string> cancel, std::vector<std::string> buttons,
                                             int tag);

    Host m_host;
    bool m_friendDialogShown = false;
    bool m_reviewDialogShown = false;
    std::shared_ptr<dispatch::Timer> m_friendCheck;
    std::shared_ptr<dispatch::Timer> m_reviewCheck;
    std::shared_ptr<ui::AlertView> m_alert;
    const std::shared_ptr<FriendMail> m_friendMail;
    const std::shared_ptr<CapturePromotion> m_promotion;
};
