#include "src/Classes/TurboPreview/ZTTurboThumbsTable.h"
#include "tests/zentrix_core/Review/ReviewScreenFixture.h"

namespace reviewturbotabletests {

namespace {
class ReviewTurboTableTest : public ReviewScreenTest {};
}

TEST_F(ReviewTurboTableTest, TheReviewScreenPlacesTheTurboTableAndStopsItsLoadingWhenItLeaves)
{
    auto turbo = ZTTurboThumbsTable::create({});
    turbo->populateGridWithThumbsFromFolder(home() / "thumbnails_folder", 4);
    review = std::make_shared<ReviewImages>("reviewImages", host(), std::make_shared<CatalogueReviewFilters>(), *store);
    review->setTurboTable(turbo);
    open();
    const Rect b = review->view().bounds();
    EXPECT_EQ(turbo->tableView()->frame(), (Rect{0, 40, b.width(), b.height() - 80}));

    review->dismissMe(true);
    advance(1);
    turbo->table().reloadData();
    turbo->table().layoutIfNeeded();
    auto* row = dynamic_cast<ZTTurboThumbsRow*>(turbo->table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->thumbInfos().empty());
}

}
