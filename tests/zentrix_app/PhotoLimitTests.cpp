#include "platform/ui/controls/AlertPanelView.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace photolimittests {

namespace {

constexpr int64_t limit = 7;

// A person's order of runs, each started while the photos of the one before may still be on their way to the store
// (a stop at once leaves its photo being made), the last one going until the limit stops it.
struct RunOrder {
    std::string name;
    std::vector<screenroutes::Step> steps;
};

void PrintTo(const RunOrder& order, std::ostream* out) { *out << order.name; }

// Taps with no time let pass after them: the photo a start asks for is still being made when the next tap comes.
const screenroutes::Step startARun = {"tap captureButton", "shown captureButton"};
const screenroutes::Step stopAtOnce = {"tap captureButton", "shown captureButton"};

std::vector<RunOrder> runOrders()
{
    return {
        {"ContinuousRunsStoppedAtOnce",
         {{"set SHOOTING_MODE 0", ""},
          startARun,
          stopAtOnce,
          startARun,
          stopAtOnce,
          {"tap captureButton", "run-ended"}}},
        {"ACountedRunStartedWhileAPhotoIsStored",
         {{"set SHOOTING_MODE 4", ""}, startARun, stopAtOnce, {"tap captureButton", "run-ended"}}},
        {"SinglePhotosThenARunOf25",
         {{"set SHOOTING_MODE 2", ""},
          {"tap captureButton", "run-ended"},
          {"tap captureButton", "run-ended"},
          {"tap captureButton", "run-ended"},
          {"set SHOOTING_MODE 5", ""},
          {"tap captureButton", "run-ended"}}},
        {"CountedRunsAfterAStop",
         {{"set SHOOTING_MODE 3", ""}, {"tap captureButton", "run-ended"}, {"tap captureButton", "run-ended"}}},
        {"AcrossACameraSwitch",
         {{"set SHOOTING_MODE 0", ""},
          {"set DELAY_STRING 1/2 seconds", ""},
          startARun,
          stopAtOnce,
          startARun,
          {"tap switchCameraButton", ""},
          {"waitfor run-ended", ""}}},
        {"FromTheCaptureAtLaunchShortcut",
         {{"set SHOOTING_MODE 0", ""},
          startARun,
          stopAtOnce,
          {"shortcut Capture at Launch", "run-going"},
          {"waitfor run-ended", ""}}},
        {"BehindTheSelfTimer",
         {{"set SHOOTING_MODE 0", ""},
          startARun,
          stopAtOnce,
          {"set TIMERKEY 1", ""},
          {"tap captureButton", "run-ended"}}},
    };
}

std::vector<std::string> visibleAlertTitles()
{
    std::vector<std::string> titles;
    for (const auto& alert : ui::AlertPanelView::visibleAlerts())
        titles.push_back(alert->title());
    return titles;
}

class PhotoLimit : public WholeApplicationTest, public testing::WithParamInterface<std::tuple<std::string, RunOrder>> {
protected:
    std::string machine() const override { return std::get<0>(GetParam()); }
};

// However the runs follow each other, the store never holds more photos than the limit, and the limit's alert says
// why the last run stopped.
TEST_P(PhotoLimit, NoOrderOfRunsPassesIt)
{
    screenroutes::ScreenRoute capture = screenroutes::route("Capture");
    capture.setup = {"PHOTOS_LIMIT " + std::to_string(limit), "RESOLUTIONCHANGED 1"};
    ASSERT_TRUE(launchFor(capture));
    // On a slow machine a run stopped "at once" may already have shot to the limit; the person then faces the
    // limit's alert, and the order's later taps land on it. The alert may also come up while the driver lets the
    // queued work run, between the look at the screen and the finger's landing.
    for (const screenroutes::Step& step : std::get<1>(GetParam()).steps) {
        if (!visibleAlertTitles().empty())
            break;
        if (!step.command.starts_with("tap ")) {
            ASSERT_TRUE(act(step)) << step.command;
            continue;
        }
        Result<void> tapped = perform(step.command);
        if (!tapped && !visibleAlertTitles().empty())
            break;
        ASSERT_TRUE(tapped.ok()) << step.command << ": " << tapped.error().message;
        ASSERT_TRUE(awaitState(step)) << step.command << " then " << step.until;
    }
    ASSERT_TRUE(waitFor("run-ended"));
    EXPECT_LE(int64_t(PhotoManager::instance().photoCount()), limit);
    EXPECT_EQ(visibleAlertTitles(), std::vector<std::string>{"Picture Limit Reached"});
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PhotoLimit,
                         testing::Combine(testing::Values("iPhone15,2", "iPad7,5", "iPhone4,1"),
                                          testing::ValuesIn(runOrders())),
                         [](const testing::TestParamInfo<std::tuple<std::string, RunOrder>>& info) {
                             std::string name = std::get<0>(info.param);
                             std::erase(name, ',');
                             return name + "_" + std::get<1>(info.param).name;
                         });

}

}
