#include "tools/zentrix/ScreenReport.h"

#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/PZAlertView/PZAlertView.h"
#include "src/Classes/PZAlertView/PZAlertViewManager.h"
#include "tests/support/UiTest.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace screenreporttests {

namespace {

class ScreenReportTest : public UiTest {
protected:
    void TearDown() override
    {
        UiTest::TearDown();
        PZAlertViewManager::destroyInstance();
    }

    // `report`'s alert lines, in any order.
    static std::vector<std::string> alertLines()
    {
        std::vector<std::string> lines;
        std::istringstream text(screenreport::alertLines());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::shared_ptr<ui::Button> button(const std::string& identifier, const std::string& title, Rect frame)
    {
        auto made = ui::Button::create(ui::ButtonType::System, frame);
        made->setAccessibilityIdentifier(identifier);
        made->setTitle(title, ui::ControlState::Normal);
        window->addSubview(made);
        return made;
    }
};

}

// The alerts `report` lists are every alert a person sees, whichever way it was shown (the system's, presented as an
// alert controller, the maker's own), and one answered is no longer among them while it fades out.
TEST_F(ScreenReportTest, AlertsAreEveryAlertShownAndNoneAnswered)
{
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    auto limit = std::make_shared<ui::AlertView>("Picture Limit Reached", "Increase the picture limit\nin SETTINGS.",
                                                 std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                 std::vector<std::string>{"Settings", "Review"});
    limit->show();
    auto hint = std::make_shared<ui::AlertController>("Quick Save", "Long press photo to quickly save to camera roll.");
    hint->addAction({"Ok", ui::AlertActionStyle::Default, nullptr});
    root->presentViewController(hint, false);
    PZAlertView::showWithTitle("Sign In", "Sign in to share.", {}, 0, "Later", {});
    advance(1);
    EXPECT_EQ(alertLines(),
              (std::vector<std::string>{
                  "alert: Picture Limit Reached: Increase the picture limit in SETTINGS.",
                  "alert: Quick Save: Long press photo to quickly save to camera roll.",
                  "alert: Sign In: Sign in to share.",
              }));

    // Answered as a press answers it: it fades out, and is off the screen once the fade has ended.
    limit->dismissWithClickedButtonIndex(1, true);
    EXPECT_EQ(alertLines(),
              (std::vector<std::string>{
                  "alert: Quick Save: Long press photo to quickly save to camera roll.",
                  "alert: Sign In: Sign in to share.",
              }));
}

// `controls` names each control a finger reaches as the commands take it, with what it is; what is hidden, covered or
// takes no touches is left out, and in the background, where no finger reaches the screen, every control is.
TEST_F(ScreenReportTest, ControlsAreThoseAFingerReachesWithWhatEachIs)
{
    button("captureButton", "", {100, 700, 70, 70});
    button("", "Save to Camera Roll", {20, 100, 200, 44});
    auto lock = std::make_shared<ui::Switch>(Rect{20, 200, 51, 31});
    lock->setAccessibilityIdentifier("tapLockSwitch");
    lock->setOn(true, false);
    window->addSubview(lock);
    auto iso = std::make_shared<ui::Slider>(Rect{20, 300, 200, 20});
    iso->setAccessibilityIdentifier("isoSlider");
    iso->setMaximumValue(1000);
    iso->setValue(400);
    window->addSubview(iso);
    button("hiddenButton", "", {20, 400, 44, 44})->setHidden(true);
    button("coveredButton", "", {20, 500, 44, 44});
    auto cover = std::make_shared<ui::View>(Rect{0, 480, 393, 100});
    window->addSubview(cover);
    button("asleepButton", "", {300, 100, 44, 44})->setUserInteractionEnabled(false);

    EXPECT_EQ(screenreport::controlLines(),
              "control: captureButton (button)\n"
              "control: \"Save to Camera Roll\" (button)\n"
              "control: tapLockSwitch (switch, on)\n"
              "control: isoSlider (slider at 400)\n");

    ui::Application::shared().sendToBackground();
    EXPECT_EQ(screenreport::controlLines(), std::string(screenreport::noControlsInTheBackground) + "\n");
    ui::Application::shared().returnToForeground();
    EXPECT_NE(screenreport::controlLines().find("control: captureButton (button)\n"), std::string::npos);
}

}
