/*
 * Checks ScreenPopup's cancel button. It loads from the "ScreenPopup" nib and starts hidden with
 * the title "Cancel". It keeps the visibility set by HideButton when its view is removed and added
 * again, and a tap on it reaches the application delegate's export route.
 */
#include "src/Classes/Controls/ScreenPopup.h"

#include "platform/ui/events/EventInjector.h"
#include "src/Classes/Export/ExportPopupRoute.h"
#include "tests/support/UiTest.h"

namespace screenpopuptests {

using namespace ui;

namespace {

// Stands in as both application delegate and export route, counting calls so the test sees the tap
// went through the delegate.
struct Shell : ApplicationDelegate, ExportPopupRoute {
    int cancels = 0;
    void dismissExportPopupOfReviewScreen() override { ++cancels; }
};

using ScreenPopupTest = UiTest;

}

TEST_F(ScreenPopupTest, CancelStartsHiddenKeepsItsLastStateAndReachesTheExport)
{
    auto shell = std::make_shared<Shell>();
    Application::shared().setDelegate(shell);
    auto popup = std::make_shared<ScreenPopup>();
    EXPECT_EQ(popup->nibName(), "ScreenPopup");
    EXPECT_TRUE(popup->btnCancel().isHidden());
    EXPECT_EQ(popup->btnCancel().currentTitle(), "Cancel");

    popup->HideButton(false);
    window->addSubview(popup->viewPointer());
    popup->view().removeFromSuperview();
    window->addSubview(popup->viewPointer());   // shown again without a HideButton call
    EXPECT_FALSE(popup->btnCancel().isHidden());
    ASSERT_TRUE(EventInjector::tap(popup->btnCancel()));
    EXPECT_EQ(shell->cancels, 1);

    popup->HideButton(true);
    // A hidden button takes no tap, so tap reports false and the count stays at one.
    EXPECT_FALSE(EventInjector::tap(popup->btnCancel()));
}

}
