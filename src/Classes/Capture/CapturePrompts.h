#pragma once
#include "platform/services/MailComposer.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/AlertView.h"
#include "src/Classes/PromoView/PromoView.h"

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
// main run loop's clock. Main thread.
class CapturePrompts : public ui::AlertViewDelegate,
                       public MailComposerDelegate,
                       public PromoViewDelegate,
                       public StoreProductSheetDelegate,
                       public std::enable_shared_from_this<CapturePrompts> {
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
    static constexpr char storeWebHost[] = "itunes.apple.com";
    static constexpr char promotedStoreIdentifier[] = "1460715530";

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

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;
    bool respondsToPromoSelectedOption() const override { return true; }
    void promoSelectedOption(int option) override;
    void productViewControllerDidFinish(StoreProductSheet& sheet) override;

    explicit CapturePrompts(Host host) : m_host(std::move(host)) {}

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
};
