#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/SettingsView/SettingsTableSource.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace settingsresolutiontests {

namespace {

struct Tablet {
    std::string machine;
    int64_t scale;    // the size Settings shows, "RESOLUTIONSCALE"
    int photoWidth;   // the width of the photos shot at it
};

class SettingsResolution : public WholeApplicationTest, public testing::WithParamInterface<Tablet> {
protected:
    std::string machine() const override { return GetParam().machine; }

    static int64_t storedScale() { return UserDefaults::standardUserDefaults().integerForKey("RESOLUTIONSCALE"); }

    // Shoots one photo and answers its width.
    int shootOne(int64_t photosBefore)
    {
        if (!act({"tap captureButton", "photos " + std::to_string(photosBefore + 1)}) || !waitFor("run-ended"))
            return 0;
        const auto photos = PhotoManager::instance().allPhotos();
        Result<Image> photo = Image::withContentsOfFile(photos.back()->photoFullPath());
        return photo ? photo->pixelWidth() : 0;
    }
};

}

// The size Settings shows selected on a fresh installation is the size the camera shoots, before Settings was
// ever opened and after it was opened and closed without a touch, which changes nothing.
TEST_P(SettingsResolution, SettingsShowsTheSizeTheCameraShootsAndLookingAtItChangesNothing)
{
    screenroutes::ScreenRoute capture = screenroutes::route("Capture");
    capture.setup.push_back("SHOOTING_MODE 2");
    ASSERT_TRUE(launchFor(capture));
    EXPECT_EQ(storedScale(), GetParam().scale);
    EXPECT_EQ(shootOne(0), GetParam().photoWidth);

    ASSERT_TRUE(act({"tap settingsButton", "view settings-table"}));
    auto* rearCam = dynamic_cast<ui::SegmentedControl*>(
        ui::EventInjector::findView(SettingsTableSource::controlIdentifier("Rear Cam")));
    ASSERT_NE(rearCam, nullptr);
    EXPECT_EQ(rearCam->selectedSegmentIndex(), GetParam().scale);
    ASSERT_TRUE(act({"tap settings-done", "camera"}));

    EXPECT_EQ(storedScale(), GetParam().scale);
    EXPECT_EQ(shootOne(1), GetParam().photoWidth);
}

INSTANTIATE_TEST_SUITE_P(Tablets, SettingsResolution,
                         testing::Values(Tablet{"iPad13,8", 3, 4032}, Tablet{"iPad7,5", 2, 3264}),
                         [](const testing::TestParamInfo<Tablet>& info) {
                             std::string name = info.param.machine;
                             std::erase(name, ',');
                             return name;
                         });

}
