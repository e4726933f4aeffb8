#include "src/Classes/Export/ExportShareSide.h"

#include "platform/services/MailComposeViewController.h"
#include "platform/ui/AlertController.h"
#include "tests/zentrix_core/ReviewScreenFixture.h"

namespace {

size_t libraryCount() { return photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size(); }

std::vector<std::string> titlesOf(const ui::AlertController& sheet)
{
    std::vector<std::string> titles;
    for (const auto& action : sheet.actions()) titles.push_back(action.title);
    return titles;
}

ui::ViewController* topOf(ui::ViewController* shown)
{
    while (shown && shown->presentedViewController()) shown = shown->presentedViewController();
    return shown;
}

}

class ExportShareSideTest : public ReviewScreenTest {
protected:
    void openWithSelection(size_t photos, std::initializer_list<int> selected)
    {
        storeRun(photos);
        open();
        review->setShareSide(side);
        select(selected);
        review->saveWarning(nullptr);
        advance(0.5);
    }
    std::shared_ptr<ExportShareSide> side = std::make_shared<ExportShareSide>();
};

// The sheet offers the application's own entries, "Save to Camera Roll" first; "Export as Video" opens the
// options panel over the screen for the selection, and the movie it makes ends in the photo library.
TEST_F(ExportShareSideTest, ExportAsVideoMakesAMovieOfTheSelection)
{
    openWithSelection(3, {0, 2});
    auto* sheet = dynamic_cast<ui::AlertController*>(topOf(presenter.get()));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(titlesOf(*sheet), (std::vector<std::string>{"Save to Camera Roll", "Export as Video", "Mail", "Cancel"}));
    press("Export as Video");
    ASSERT_NE(side->panel(), nullptr);
    EXPECT_TRUE(side->optionsPanelVisible());
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder(), nullptr);
    side->panel()->saveVideoOptions();
    EXPECT_EQ(side->panel()->expOptions()->videoRecorder()->images().size(), 2u);
    ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr; }));
    EXPECT_EQ(visibleAlert()->title(), "Video Export Finished");
    EXPECT_EQ(libraryCount(), 1u);
}

// The progress popup's Cancel reaches the export through the review screen.
TEST_F(ExportShareSideTest, PopupCancelThroughTheScreenStopsTheExport)
{
    openWithSelection(3, {0, 1, 2});
    press("Export as Video");
    side->panel()->saveVideoOptions();
    review->dismissExportPopup();
    for (int i = 0; i < 20; ++i) advance(0.1);
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_EQ(libraryCount(), 0u);
}

TEST_F(ExportShareSideTest, MailAttachesTheSelectedPhotos)
{
    openWithSelection(3, {1, 2});
    press("Mail");
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<MailComposeViewController*>(topOf(presenter.get())) != nullptr; }));
    auto* sheet = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()));
    EXPECT_EQ(sheet->composer().attachments().size(), 2u);
    EXPECT_EQ(sheet->composer().subject(), "Photos from Zentrix");
}
