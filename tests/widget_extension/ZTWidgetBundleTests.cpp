/*
 * Checks the widget bundle from several sides: its timeline and entry view, the extension's
 * command runner fed argument lists with text streams, the control's tap reaching the intent
 * system, and the snapshot and placeholder drawn to image files. It also checks the capture
 * context record written and read through ZTCameraCaptureIntent. Every fixture here derives from
 * TempHome, and any files a test writes go under home().
 */
#include "src/WidgetExtension/ZTWidgetBundle.h"

#include "platform/graphics/Bitmap.h"
#include "platform/services/intents/AppContextStore.h"
#include "platform/services/intents/IntentSystem.h"
#include "platform/services/widgets/WidgetExtensionMain.h"
#include "platform/services/widgets/WidgetRendering.h"
#include "src/ZTCameraCaptureIntent.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sstream>

namespace ztwidgetbundletests {

TEST(ZTWidget, TimelineHasFiveHourlyEntriesRenewedAtTheEnd)
{
    // Fifteen minutes past the base second, so the entries start off the hour; each later entry is
    // 3600 s after the one before, the fifth at +14400 s.
    const double quarterPastTen = 1'700'000'000 + 15 * 60;
    const widgetkit::Timeline timeline = ZTWidgetBundle::widget().timeline(quarterPastTen);
    ASSERT_EQ(timeline.entries.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(timeline.entries[i].date, quarterPastTen + 3600.0 * i);
    EXPECT_EQ(timeline.policy, widgetkit::ReloadPolicy::AtEnd);
    const widgetkit::TextTree view = ZTWidgetBundle::entryView(timeline.entries[0]);
    // The entry view has four text lines, and only the first and last are pinned.
    ASSERT_EQ(view.lines.size(), 4u);
    EXPECT_EQ(view.lines[0], "Time:");
    EXPECT_EQ(view.lines[3], "😀");
}

class WidgetExtensionTest : public TempHome {
protected:
    // Both streams are cleared first, so each call's output and errors are read alone; the result
    // is the runner's exit code, 0 when it accepts and 1 when it refuses.
    int request(std::vector<std::string> arguments)
    {
        out.str("");
        errors.str("");
        return widgetkit::runWidgetExtension(ZTWidgetBundle::body(), arguments, out, errors);
    }
    std::ostringstream out;
    std::ostringstream errors;
};

TEST_F(WidgetExtensionTest, BundleOffersTheWidgetThenTheControlOfAnotherKind)
{
    // The listing gives one line per kind: the widget with its name and description, then the
    // control with its own kind, title and symbol.
    ASSERT_EQ(request({"bundle"}), 0);
    EXPECT_EQ(out.str(),
              "widget ZTWidget \"My Widget\" \"This is an example widget.\"\n"
              "control com.Tessaro.zentrix.ZTWidget \"Open ZT\" camera.aperture\n");
    ASSERT_EQ(request({"timeline", "ZTWidget"}), 0);
    EXPECT_NE(out.str().find("reload at end"), std::string::npos);
    // Refused are: no arguments, a control asked under the widget's kind, a snapshot with no
    // output path, and a bare "paint". Each must exit with 1 and write an error.
    for (std::vector<std::string> refused :
         {std::vector<std::string>{}, {"control", "ZTWidget"}, {"snapshot", "ZTWidget"}, {"paint"}}) {
        EXPECT_EQ(request(refused), 1);
        EXPECT_FALSE(errors.str().empty());
    }
}

// The control's tap reaches the system as a request to open the lock-screen capture, which the system side
// takes once; the intent leaves the stored settings alone.
TEST_F(WidgetExtensionTest, ControlAsksTheSystemToOpenTheLockScreenCapture)
{
    // A context is stored first, so the last check shows the control's intent left it unchanged.
    ZTCaptureContext stored;
    stored.shootingMode = 2;
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(stored));
    ASSERT_EQ(request({"control", "com.Tessaro.zentrix.ZTWidget"}), 0) << errors.str();
    // The control is tapped twice, so the take returns both requests in order and the second take
    // finds the queue emptied.
    ASSERT_EQ(request({"control", "com.Tessaro.zentrix.ZTWidget"}), 0) << errors.str();
    Result<std::vector<std::string>> requests = intentsystem::takeCaptureExtensionRequests();
    ASSERT_TRUE(requests);
    EXPECT_EQ(*requests, (std::vector<std::string>{"ZT Capture", "ZT Capture"}));
    EXPECT_TRUE(intentsystem::takeCaptureExtensionRequests()->empty());
    EXPECT_EQ(**ZTCameraCaptureIntent::appContext(), stored);
}

// The snapshot and the placeholder are pictures of the widget: the fill in its rounded corners' square and
// dark text across its middle.
TEST_F(WidgetExtensionTest, SnapshotAndPlaceholderAreDrawnToPictures)
{
    for (const char* kind : {"snapshot", "placeholder"}) {
        SCOPED_TRACE(kind);
        // Each kind writes its own PNG under the test's home.
        const std::filesystem::path file = home() / (std::string(kind) + ".png");
        ASSERT_EQ(request({kind, "ZTWidget", file.string()}), 0) << errors.str();
        Result<Image> picture = Image::withContentsOfFile(file);
        ASSERT_TRUE(picture);
        Result<BitmapRef> pixels = picture->bitmap();
        ASSERT_TRUE(pixels);
        const Bitmap& drawn = **pixels;
        // The bitmap's width is in pixels: the small widget's width in points times the widget
        // scale.
        EXPECT_EQ(drawn.width, int(widgetkit::smallWidgetSize.width * widgetkit::widgetScale));
        EXPECT_EQ(drawn.pixel(0, 0)[3], 0);   // outside the rounded corner
        int dark = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                dark += drawn.pixel(x, y)[0] < 100 && drawn.pixel(x, y)[3] > 200;
        EXPECT_GT(dark, 500);
    }
}

// Each test gets a fresh home with no stored record.
class WidgetRecordTest : public TempHome {};

// The application's build wrote this record; the widget's own build reads it.
TEST_F(WidgetRecordTest, TheWidgetBuildReadsTheApplicationsRecord)
{
    // With no record, the read succeeds but holds no context.
    EXPECT_FALSE(*ZTCameraCaptureIntent::appContext());
    ZTCaptureContext written;
    written.shootingMode = 3;
    written.delayBetweenPics = 0.5f;
    written.captureAtLaunchFromWidgetEnabled = true;
    // Three fields are set, so the equality after reading covers more than one of them.
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(written));
    Result<std::optional<ZTCaptureContext>> read = ZTCameraCaptureIntent::appContext();
    ASSERT_TRUE(read);
    ASSERT_TRUE(*read);
    EXPECT_EQ(**read, written);
}

}
