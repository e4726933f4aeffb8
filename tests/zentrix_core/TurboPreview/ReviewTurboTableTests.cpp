/*
 * Checks that the review screen lays out a turbo table given to it before opening, and that
 * leaving the screen stops the table's loading. A four-frame burst is loaded first and awaited, so
 * the table holds thumbs before the screen takes it.
 */
#include "src/Classes/TurboPreview/ZTTurboThumbsTable.h"
#include "tests/support/HangLimit.h"
#include "tests/zentrix_core/Review/ReviewScreenFixture.h"
#include "tests/zentrix_core/TurboPreview/TurboMovieFixture.h"

namespace reviewturbotabletests {

namespace {
class ReviewTurboTableTest : public ReviewScreenTest {};
}

TEST_F(ReviewTurboTableTest, TheReviewScreenPlacesTheTurboTableAndStopsItsLoadingWhenItLeaves)
{
    auto turbo = ZTTurboThumbsTable::create({});
    const TurboMovieFixture burst = TurboMovieFixture::write(home(), 4, {});
    turbo->populateGridWithThumbsFromFileAtPath(burst.moviePath, TurboMovieFixture::framesPerSecond, burst.framesCount);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !turbo->isLoading(); }, hangLimit));
    ASSERT_EQ(turbo->thumbInfos().size(), 4u);
    review = std::make_shared<ReviewImages>("reviewImages", host(), std::make_shared<CatalogueReviewFilters>(), *store);
    review->setTurboTable(turbo);
    open();
    const Rect b = review->view().bounds();
    // The table spans the full width and is inset 40 points top and bottom, hence the height less
    // 80.
    EXPECT_EQ(turbo->tableView()->frame(), (Rect{0, 40, b.width(), b.height() - 80}));

    // One step after the dismissal, the reloaded first row holds no thumbs.
    review->dismissMe(true);
    advance(1);
    turbo->table().reloadData();
    turbo->table().layoutIfNeeded();
    auto* row = dynamic_cast<ZTTurboThumbsRow*>(turbo->table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->thumbInfos().empty());
}

}
