/*
 * Drives ZTTurboThumbsTable over the fixture's recorded movie.
 * populateGridWithThumbsFromFileAtPath starts a walk that advances while the main run loop is
 * pumped. Each test waits on isLoading, bounded by hangLimit, before checking the records,
 * thumbnail files and rows left behind. The cases are a complete walk, a walk stopped by
 * setShouldStopLoadingCells, and a second walk started while the first is running.
 */
#include "platform/foundation/Paths.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "src/Classes/TurboPreview/ZTTurboThumbsTable.h"
#include "tests/support/HangLimit.h"
#include "tests/zentrix_core/TurboPreview/TurboPreviewFixture.h"

namespace ztturbothumbstabletests {

namespace {
class TurboThumbsTableTest : public TurboPreviewFixture {
protected:
    // Looks for the spinner by its accessibility identifier among the table view's direct subviews
    // only.
    bool spinnerShown() const
    {
        for (const auto& view : table->table().subviews())
            if (view->accessibilityIdentifier() == "turboThumbsSpinner")
                return true;
        return false;
    }

    std::shared_ptr<ZTTurboThumbsTable> table = ZTTurboThumbsTable::create({0, 0, 393, 700});
};
}

TEST_F(TurboThumbsTableTest, TheMovieIsWalkedFrameByFrameIntoWrittenThumbnailsAndRecords)
{
    window->addSubview(table->tableView());
    table->populateGridWithThumbsFromFileAtPath(recording.moviePath, TurboMovieFixture::framesPerSecond,
                                                recording.framesCount);
    // Already equals the frame count right after the call, before the main run loop has been
    // pumped.
    EXPECT_EQ(table->turboThumbsCount(), frames);
    EXPECT_TRUE(spinnerShown());
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !table->isLoading(); }, hangLimit));

    // Every frame has its record at t / rate, and the picture the record names is that frame.
    const auto folder = paths::library() / ZTTurboThumbsTable::thumbnailsFolderName;
    ASSERT_EQ(table->thumbInfos().size(), size_t(frames));
    for (int t = 0; t < frames; ++t) {
        SCOPED_TRACE(t);
        const ZTThumbInfo& info = *table->thumbInfos()[size_t(t)];
        EXPECT_EQ(info.thumbPath, (folder / (std::to_string(t) + ".jpg")).string());
        EXPECT_DOUBLE_EQ(info.thumbTimeInSeconds, double(t) / TurboMovieFixture::framesPerSecond);
        auto picture = Image::withContentsOfFile(info.thumbPath);
        ASSERT_TRUE(picture.ok());
        auto bitmap = picture->bitmap();
        ASSERT_TRUE(bitmap.ok());
        // The decoded thumbnail must show frame t itself, not merely exist, so records pointing at
        // the wrong frame fail here.
        EXPECT_EQ(frameIndexShownBy(**bitmap), t);
    }
    // The last records, past the last tenth, are shown too, and the spinner is gone.
    EXPECT_FALSE(spinnerShown());
    const int64_t perRow = table->recordsPerRow();
    // Rows are the records divided by recordsPerRow, rounded up; for example, 10 records at 4 per
    // row give 3 rows.
    EXPECT_EQ(table->table().numberOfRowsInSection(0), int((frames + perRow - 1) / perRow));
}

TEST_F(TurboThumbsTableTest, StoppingTheLoadingEndsTheWalk)
{
    table->populateGridWithThumbsFromFileAtPath(recording.moviePath, TurboMovieFixture::framesPerSecond,
                                                recording.framesCount);
    // Set straight after the start, before the run loop runs, so the walk ends without keeping any
    // record.
    table->setShouldStopLoadingCells(true);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !table->isLoading(); }, hangLimit));
    EXPECT_TRUE(table->thumbInfos().empty());
}

// A second walk asked for while one is under way ends it: the table then holds the second movie's records alone.
TEST_F(TurboThumbsTableTest, ANewWalkEndsTheOneUnderWay)
{
    table->populateGridWithThumbsFromFileAtPath(recording.moviePath, TurboMovieFixture::framesPerSecond,
                                                recording.framesCount);
    // Waits until the first walk has at least two records, so the second call overlaps a walk that
    // is under way.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return table->thumbInfos().size() >= 2; }, hangLimit));
    const auto shorter =
        TurboMovieFixture::write(home() / "shorter", 5, {{.orientation = 1, .index = 0, .location = 0, .length = 5}});
    table->populateGridWithThumbsFromFileAtPath(shorter.moviePath, TurboMovieFixture::framesPerSecond,
                                                shorter.framesCount);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !table->isLoading(); }, hangLimit));
    // Runs main-queue work still left from the ended walk, so a late record of the first movie
    // would show up in the counts below.
    dispatch::RunLoop::main().drain();

    EXPECT_EQ(table->turboThumbsCount(), 5);
    ASSERT_EQ(table->thumbInfos().size(), 5u);
    for (int t = 0; t < 5; ++t)
        EXPECT_DOUBLE_EQ(table->thumbInfos()[size_t(t)]->thumbTimeInSeconds,
                         double(t) / TurboMovieFixture::framesPerSecond);
}

}
