#pragma once
#include "platform/graphics/ImageEncoding.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/CatalogueReviewFilters.h"
#include "src/Classes/Review/ReviewImages.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TestImages.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include <functional>
#include <optional>

// The picker position of the first random variant that filters, once the filter picker has drawn its variants:
// position 0 is "None" itself; any variant after it, one of "None" included, brings adjustments of its own.
inline unsigned firstFilteringVariant()
{
    CatalogueReviewFilters filters;
    unsigned index = 1;
    while (index < filters.randomsCount() && filters.isNoFilter(filters.randomItemAtIndex(index)))
        ++index;
    return index;
}

// The review screen on a phone, shown in its own navigation over a presenter, on a store of its own.
class ReviewScreenTest : public CaptureScreenTest {
protected:
    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        defaults().setBool(true, keys::hasShownLongPressAlert);
        photos::PhotoLibrary::sharedPhotoLibrary().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
        store = std::make_unique<PhotoManager>(home() / "photos");
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        presenter = std::make_shared<ui::ViewController>();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        advance(2);
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
        review.reset();
        navigation.reset();
        presenter.reset();
        window.reset();
        store.reset();
        CaptureScreenTest::TearDown();
    }

    ReviewImages::Host host()
    {
        ReviewImages::Host h;
        h.setCaptureScreenVisible = [this](bool visible) { captureVisible = visible; };
        h.addPopup = [this](bool, const std::string&, const std::string& message, ui::View&) {
            popups.push_back(message);
        };
        h.removePopup = [this] { ++popupsRemoved; };
        return h;
    }

    // A run of `count` photos in a new group of the store.
    std::vector<std::shared_ptr<PhotoItem>> storeRun(size_t count, double firstTime = 1704067200.25)
    {
        auto group = store->openGroup().value();
        std::vector<std::shared_ptr<PhotoItem>> run;
        for (size_t i = 0; i < count; ++i) {
            const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
            run.push_back(store
                              ->addPhoto(jpeg, capturemetadata::metadata(firstTime + double(i), std::nullopt), {}, {},
                                         false, group)
                              .value());
        }
        return run;
    }

    // Opens the review screen as the capture screen does.
    void open(std::shared_ptr<ReviewFilters> filters = std::make_shared<CatalogueReviewFilters>())
    {
        if (!review)
            review = std::make_shared<ReviewImages>("reviewImages", host(), std::move(filters), *store);
        review->aeSetupView(true);
        review->updateWithFolderContents(false);
        navigation = std::make_shared<ui::NavigationController>(review);
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        presenter->presentViewController(navigation, false);
        advance(1);
    }

    void select(std::initializer_list<int> indexes)
    {
        for (int index : indexes)
            review->picker()->setItemSelected(true, index);
        review->checkForSelectAllNone();
    }

    // Runs the application, its clock included, until `done` holds; false only past the hang limit.
    static bool runUntil(const std::function<bool()>& done) { return runClockUntil(done); }

    // Runs until `done` holds; gives up as soon as the state is plainly not coming: `settledWithout` has held
    // through `quiet` seconds of the screen's clock, in which every delay the screen set falls due. Answers `done`.
    static bool runUntilOrSettled(const std::function<bool()>& done, const std::function<bool()>& settledWithout,
                                  double quiet = 3)
    {
        std::optional<double> since;
        runUntil([&] {
            if (done())
                return true;
            if (!settledWithout()) {
                since.reset();
                return false;
            }
            const double now = dispatch::RunLoop::main().now();
            since = since.value_or(now);
            return now - *since >= quiet;
        });
        return done();
    }

    // A person taps the alert button of that title.
    static void press(const std::string& title)
    {
        ASSERT_TRUE(ui::EventInjector::pressButton(title)) << title;
        advance(0.5);
    }

    static ui::AlertView* visibleAlert()
    {
        auto alerts = ui::AlertPanelView::visibleAlerts();
        return alerts.empty() ? nullptr : dynamic_cast<ui::AlertView*>(alerts.back().get());
    }

    std::unique_ptr<PhotoManager> store;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ReviewImages> review;
    std::vector<std::string> popups;
    int popupsRemoved = 0;
    std::optional<bool> captureVisible;
};
