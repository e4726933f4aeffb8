/*
 * Runs the capture screen on four device models, each held upright and sideways, with the manual
 * panel open. Each case launches into the capture route, opens the panel and checks three things:
 * every panel title draws its full text inside the screen bounds, the shutter, settings and
 * library controls stay reachable and clear of the tap-lock switch, and a shutter tap stores one
 * photo while the panel stays open.
 */
#include "platform/ui/app/Screen.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/ManualControlsView.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace manualpaneltests {

namespace {

// A device, held upright or sideways.
class ManualPanel : public WholeApplicationTest, public testing::WithParamInterface<std::tuple<std::string, bool>> {
protected:
    std::string machine() const override { return std::get<0>(GetParam()); }
};

// A view's frame on the screen.
Rect onScreen(const ui::View& view)
{
    const Point centre = ui::EventInjector::screenCenter(view);
    const Rect bounds = view.bounds();
    // Rebuilds the frame from its centre and size. For example, centre (100,50) with bounds 40x20
    // gives (80,40,40,20).
    return {centre.x - bounds.width() / 2, centre.y - bounds.height() / 2, bounds.width(), bounds.height()};
}

}

// With the manual panel open, every title of the panel shows whole on the screen, and the shutter, More and the
// library button stay in a finger's reach: the shutter shoots with the panel open, on the smallest phone as on the
// larger ones, upright or sideways.
TEST_P(ManualPanel, LeavesTheShutterInReachWithEveryTitleWhole)
{
    screenroutes::ScreenRoute capture = screenroutes::route("Capture");
    capture.setup = {"SHOOTING_MODE 2", "RESOLUTIONCHANGED 1"};
    // The tuple's bool picks the orientation, the same flag the case name turns into "_Sideways"
    // or "_Upright".
    ASSERT_TRUE(launchFor(capture, std::get<1>(GetParam())));
    ASSERT_TRUE(act({"tap manualControlButton", "view isoSlider"}));

    // The cast gives null if the view is missing or of another type, and the assert stops the test
    // before it is used.
    auto* panel = dynamic_cast<ManualControlsView*>(ui::EventInjector::findView("manualControlsView"));
    ASSERT_TRUE(panel);
    const Rect screen = ui::Screen::main().bounds();
    std::vector<const ui::Label*> titles = {&panel->tapLockLabel()};
    // Adds one title per control index, from 0 to controlCount-1, after the tap-lock label.
    for (int i = 0; i < ManualControlsView::controlCount; ++i)
        titles.push_back(&panel->titleLabel(ManualControlsView::Control(i)));
    for (const ui::Label* title : titles) {
        const Rect frame = onScreen(*title);
        // A drawn text that differs from the set text means the label was cut short.
        EXPECT_EQ(title->drawnText(), title->text());
        EXPECT_TRUE(frame.minX() >= screen.minX() && frame.maxX() <= screen.maxX() && frame.minY() >= screen.minY()
                    && frame.maxY() <= screen.maxY())
            << title->text() << " at " << frame.x() << "," << frame.y();
    }
    for (const char* control : {"captureButton", "settingsButton", "libraryButton"}) {
        ui::View* view = ui::EventInjector::findView(control);
        ASSERT_TRUE(view) << control;
        EXPECT_TRUE(ui::EventInjector::reaches(*view)) << control;
        EXPECT_FALSE(onScreen(panel->tapLockSwitch()).intersects(onScreen(*view))) << control;
    }
    ASSERT_TRUE(act({"tap captureButton", "run-ended"}));
    EXPECT_EQ(PhotoManager::instance().photoCount(), 1u);
    EXPECT_FALSE(panel->isHidden());
}

// Combine yields 4 models × 2 orientations, so 8 cases.
INSTANTIATE_TEST_SUITE_P(Catalogue, ManualPanel,
                         testing::Combine(testing::Values("iPhone4,1", "iPhone15,2", "iPhone16,1", "iPad13,8"),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<std::string, bool>>& info) {
                             std::string name = std::get<0>(info.param);
                             // Drops the comma, so "iPhone16,1" becomes "iPhone161", because gtest
                             // case names allow only letters, digits and underscores.
                             std::erase(name, ',');
                             return name + (std::get<1>(info.param) ? "_Sideways" : "_Upright");
                         });

}
