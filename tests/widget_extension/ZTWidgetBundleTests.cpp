#include "src/WidgetExtension/ZTWidgetBundle.h"

#include "platform/services/intents/AppContextStore.h"
#include "src/Classes/ZTCameraCaptureIntent.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

TEST(ZTWidget, TimelineHasFiveHourlyEntriesRenewedAtTheEnd)
{
    const double quarterPastTen = 1'700'000'000 + 15 * 60;
    const widgetkit::Timeline timeline = ZTWidgetBundle::widget().timeline(quarterPastTen);
    ASSERT_EQ(timeline.entries.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(timeline.entries[i].date, quarterPastTen + 3600.0 * i);
    EXPECT_EQ(timeline.policy, widgetkit::ReloadPolicy::AtEnd);
    const widgetkit::TextTree view = ZTWidgetBundle::entryView(timeline.entries[0]);
    ASSERT_EQ(view.lines.size(), 4u);
    EXPECT_EQ(view.lines[0], "Time:");
    EXPECT_EQ(view.lines[3], "😀");
}

TEST(ZTWidget, ControlIsItsOwnKindAndRunsTheCaptureIntent)
{
    const widgetkit::ControlDescription control = ZTWidgetBundle::control();
    EXPECT_NE(control.kind, ZTWidgetBundle::widget().kind);
    EXPECT_EQ(control.title, "Open ZT");
    EXPECT_EQ(control.systemImageName, "camera.aperture");
    std::shared_ptr<AppIntent> intent = control.action();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZTCameraCaptureIntent>(intent));
    EXPECT_EQ(intent->title(), "ZT Capture");
    intent->perform();
}

class WidgetRecordTest : public TempHome {};

// The application's build wrote this record; the widget's own build reads it.
TEST_F(WidgetRecordTest, TheWidgetBuildReadsTheApplicationsRecord)
{
    EXPECT_FALSE(*ZTCameraCaptureIntent::appContext());
    ZTCaptureContext written;
    written.shootingMode = 3;
    written.delayBetweenPics = 0.5f;
    written.captureAtLaunchFromWidgetEnabled = true;
    ASSERT_TRUE(ZTCameraCaptureIntent::updateAppContext(written));
    Result<std::optional<ZTCaptureContext>> read = ZTCameraCaptureIntent::appContext();
    ASSERT_TRUE(read);
    ASSERT_TRUE(*read);
    EXPECT_EQ(**read, written);
}
