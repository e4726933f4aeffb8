/*
 * Tests how FilterManager turns catalogue items into filters and pictures: class names into preset
 * or wrapped pipeline filters, an item's own adjustments over a preset's, random variants drawn
 * from a swappable random source, and thumbnails rendered from a clear picture. Thumbnail requests
 * answer through the main run loop. A test therefore waits on that loop, then runs an empty block
 * on the video processing queue and drains the main loop, so that any second answer would have
 * arrived before the counts are checked. Each test runs in a temporary home against a manager
 * built afresh.
 */
#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorInvertFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"
#include "tests/filters/FilterTestSupport.h"
#include "tests/support/TempHome.h"

namespace filtermanagertests {

namespace {

class FilterManagerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Dropping any manager left by another test makes the first manager() call build one
        // against the temporary home.
        FilterManager::destroyInstance();
    }
    void TearDown() override
    {
        // Thumbnails still on their way post to the main queue; they run before the manager goes.
        runSynchronouslyOnVideoProcessingQueue([] {});
        // The order matters. The queue flush lets renders in flight post their answers, and the
        // drain runs those answers while the manager and the callers' captures still exist. Only
        // then is the manager destroyed.
        dispatch::RunLoop::main().drain();
        FilterManager::destroyInstance();
        TempHome::TearDown();
    }
    // The tests rely on instance() building a new manager on its first call after
    // destroyInstance().
    static FilterManager& manager() { return FilterManager::instance(); }
};

}

TEST_F(FilterManagerTest, ClassNamesMakePresetsOrWrappedPipelineFilters)
{
    // A plain kernel class becomes a two-stage filter, with the named kernel at position 1 and the
    // adjust filter as the terminal stage. A preset class name gives back a filter of that class,
    // and the clear filter is a single stage.
    auto invert = manager().filterForClassName("LumioColorInvertFilter");
    ASSERT_EQ(invert->filterCount(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<LumioColorInvertFilter>(invert->filterAtIndex(1)));
    EXPECT_EQ(invert->terminalFilter(), invert->adjustFilter());

    auto preset = manager().filterForClassName("MVVintageFilter");
    EXPECT_EQ(preset->className(), "MVVintageFilter");
    EXPECT_EQ(manager().clearFilter()->filterCount(), 1);
}

TEST_F(FilterManagerTest, AnItemsAdjustmentsReplaceThePresets)
{
    auto xpro = manager().filterForClassName("MVColorFilter05");
    // The preset alone carries contrast 0.2. Built from catalogue item 106009 (XPro, the same
    // class), the item's own contrast of 0 replaces it rather than adding to it.
    EXPECT_DOUBLE_EQ(xpro->adjustFilter()->contrast(), 0.2);
    xpro = manager().filterForFilterItem(*manager().filterItemWithFID(106009));
    EXPECT_DOUBLE_EQ(xpro->adjustFilter()->contrast(), 0.0);

    // An item made on the spot, outside the catalogue, still builds a filter from its class name,
    // and its saturation and brightness pass straight to the adjust filter. Saturation is compared
    // against double(1.2f) because the item holds floats.
    FilterItem variant;
    variant.setClassName("MVColorFilter11Saturation0");
    variant.setAdjustSaturation(1.2f);
    variant.setAdjustBrightness(-0.25f);
    auto gray = manager().filterForFilterItem(variant);
    EXPECT_DOUBLE_EQ(gray->adjustFilter()->saturation(), double(1.2f));
    EXPECT_DOUBLE_EQ(gray->adjustFilter()->brightness(), -0.25);
}

// "None" with any one adjustment of its own, as the random variants draw it, changes the picture: it is a filter the
// photos are shown and saved through, not taken for no filter. "None" itself and no item at all are no filter.
TEST_F(FilterManagerTest, NoneWithAnyOneAdjustmentIsAFilter)
{
    // Both a null item and the plain None item count as no filter, and None's filter moves no
    // pixel of the ramp photo by more than one level.
    const auto none = manager().filterItemWithFID(FilterManager::kNoneFid);
    EXPECT_TRUE(FilterManager::isNoFilter(nullptr));
    EXPECT_TRUE(FilterManager::isNoFilter(none.get()));
    const Image photo = rampPhoto();
    EXPECT_LE(largestDifference(filtered(*manager().filterForFilterItem(*none), photo), photo), 1);
    struct Case {
        const char* adjustment;
        void (FilterItem::*set)(float);
        float value;
    };
    // Each case copies None and sets just one adjustment through a member pointer to its setter.
    // Each must stop counting as no filter and move some pixel by more than 20 levels.
    for (const Case& c :
         {Case{"contrast", &FilterItem::setAdjustContrast, 0.4f},
          Case{"saturation", &FilterItem::setAdjustSaturation, 0.5f}, Case{"gamma", &FilterItem::setAdjustGamma, 0.4f},
          Case{"brightness", &FilterItem::setAdjustBrightness, 0.3f}}) {
        SCOPED_TRACE(c.adjustment);
        FilterItem variant = *none;
        (variant.*c.set)(c.value);
        EXPECT_FALSE(FilterManager::isNoFilter(&variant));
        EXPECT_GT(largestDifference(filtered(*manager().filterForFilterItem(variant), photo), photo), 20);
    }
}

TEST_F(FilterManagerTest, RandomFloatsSpanTheNarrowedRangeEndsIncluded)
{
    // The scripted source answers 0, then 0x7fffffff, then 0xffffffff. A narrowing of 0.5 halves
    // the span -1 to 1 down to -0.5 to 0.5, with the lowest draw giving the lower end and
    // 0x7fffffff the upper. The all-ones draw also lands on the upper end of 0 to 91.
    manager().setRandomSource(
        std::make_shared<ScriptedRandomSource>(std::vector<uint32_t>{0, 0x7fffffffu, 0xffffffffu}));
    EXPECT_FLOAT_EQ(manager().randomFloatBetween(-1, 1, 0.5f), -0.5f);
    EXPECT_FLOAT_EQ(manager().randomFloatBetween(-1, 1, 0.5f), 0.5f);
    // The top draw reaches the upper end; a position made from it is still kept below the count.
    EXPECT_FLOAT_EQ(manager().randomFloatBetween(0, 91), 91.0f);
}

TEST_F(FilterManagerTest, RandomVariantsAreFifteenItemsThreeTimesBehindNone)
{
    // With a seeded source there are 46 randoms: None at position 0, then 45 variants, three for
    // each of fifteen items. Position 46 is past the end.
    manager().setRandomSource(std::make_shared<FilterRandomSource>(42));
    manager().generateRandoms();
    ASSERT_EQ(manager().randomsCount(), 46);
    EXPECT_EQ(manager().randomItemAtIndex(0), manager().filterItemWithFID(FilterManager::kNoneFid));
    EXPECT_EQ(manager().randomItemAtIndex(46), nullptr);
    std::map<std::string, int> perItem;
    for (uint64_t i = 1; i < 46; ++i) {
        auto variant = manager().randomItemAtIndex(i);
        // Variants are loose copies, with no owner and no position in the catalogue. Contrast,
        // gamma and brightness stay within -0.5 to 0.5, and saturation stays within 0.5 either
        // side of 1.
        EXPECT_EQ(variant->owner(), nullptr);
        EXPECT_EQ(manager().indexOfItem(variant), FilterManager::kNotFound);
        ++perItem[variant->name() + "/" + variant->className() + "/" + std::to_string(variant->fid())];
        for (float value : {variant->adjustContrast(), variant->adjustGamma(), variant->adjustBrightness()}) {
            EXPECT_GE(value, -0.5f);
            EXPECT_LE(value, 0.5f);
        }
        EXPECT_GE(variant->adjustSaturation(), 0.5f);
        EXPECT_LE(variant->adjustSaturation(), 1.5f);
    }
    // Fifteen distinct items; the two "Discolored" entries may both be drawn, and then share a description.
    EXPECT_EQ(perItem.size()
                  + (perItem.count("Discolored/MVBleachBypassFilterNew01/100007")
                             && perItem["Discolored/MVBleachBypassFilterNew01/100007"] == 6
                         ? 1
                         : 0),
              15u);
    // Every count, including the six a shared Discolored description can reach, must be a multiple
    // of three.
    for (const auto& [item, count] : perItem)
        EXPECT_EQ(count % 3, 0) << item;
}

TEST_F(FilterManagerTest, SeededRandomsAreReproducible)
{
    // The description covers the class and all four adjustments, so equal lists mean the same
    // items drawn in the same order with the same values.
    auto describe = [] {
        std::vector<std::string> lines;
        for (const auto& item : manager().randoms())
            lines.push_back(item->className() + std::to_string(item->adjustContrast())
                            + std::to_string(item->adjustSaturation()) + std::to_string(item->adjustGamma())
                            + std::to_string(item->adjustBrightness()));
        return lines;
    };
    manager().setRandomSource(std::make_shared<FilterRandomSource>(7));
    manager().generateRandoms();
    auto first = describe();
    manager().setRandomSource(std::make_shared<FilterRandomSource>(7));
    manager().generateRandoms();
    // Equal results from seed 7 twice also show that generateRandoms replaces the earlier list
    // rather than appending to it. Seed 8 must give a different list.
    EXPECT_EQ(describe(), first);
    manager().setRandomSource(std::make_shared<FilterRandomSource>(8));
    manager().generateRandoms();
    EXPECT_NE(describe(), first);
}

TEST_F(FilterManagerTest, WithoutAClearPictureAThumbnailRequestAnswersNullOnce)
{
    // A fresh manager has no clear picture set, so the request answers null before it returns. It
    // does not wait on the run loop and never runs the setup block.
    int setups = 0;
    int completions = 0;
    Image answer = rampPhoto();
    manager().getImageForFilterItem(
        manager().itemAtIndex(3), false, [&](MVFilter&) { ++setups; },
        [&](Image image) {
            ++completions;
            answer = image;
        });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(setups, 0);
    EXPECT_FALSE(answer);
}

TEST_F(FilterManagerTest, ThumbnailSourceFallsBackToTheBundlePhoto)
{
    // Setting a clear picture drops a thumbnail an item already holds. A zero-width picture is not
    // kept, and clearThumb then gives one of real width, as it also does after an empty image is
    // set.
    manager().itemAtIndex(0)->setImage(rampPhoto());
    manager().setClearThumb(Image(Bitmap(0, 10)));
    EXPECT_FALSE(manager().itemAtIndex(0)->image());
    ASSERT_TRUE(manager().clearThumb());
    EXPECT_GT(manager().clearThumb().size().width, 0);
    manager().setClearThumb({});
    EXPECT_TRUE(manager().clearThumb());
}

// Requests fired together, from the main thread and another thread, share the one clear picture: each must
// come back exactly once, on the main thread, with its own filter's look.
TEST_F(FilterManagerTest, ThumbnailRequestsFiredTogetherEachCompleteOnce)
{
    // Eight fids are each asked twice at the same time: slots 0 to 7 from the main thread and
    // slots 8 to 15 from another thread. Even slots ask for a review thumbnail, and the setup
    // block must run once per request, sixteen times in all.
    const Image photo = rampPhoto(32, 16);
    manager().setClearThumb(photo);
    const std::vector<int32_t> fids = {100000, 108004, 114002, 106009, 116001, 100001, 105002, 201010};
    std::vector<std::atomic<int>> completions(fids.size() * 2);
    std::vector<Image> images(fids.size() * 2);
    std::atomic<int> offMain = 0;
    std::atomic<int> setups = 0;
    auto ask = [&](size_t slot, int32_t fid) {
        manager().getImageForFilterItem(
            manager().filterItemWithFID(fid), slot % 2 == 0, [&](MVFilter&) { ++setups; },
            [&, slot](Image image) {
                // An answer on any other thread is counted here rather than asserted, and the
                // count is checked once every answer has come.
                if (!dispatch::isMainThread())
                    ++offMain;
                images[slot] = image;
                ++completions[slot];
            });
    };
    std::thread other([&] {
        for (size_t i = 0; i < fids.size(); ++i)
            ask(fids.size() + i, fids[i]);
    });
    for (size_t i = 0; i < fids.size(); ++i)
        ask(i, fids[i]);
    other.join();
    // This waits only until each slot has one answer; the flush and drain below give any duplicate
    // time to arrive.
    auto allDone = [&] {
        for (auto& count : completions)
            if (count == 0)
                return false;
        return true;
    };
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil(allDone));
    runSynchronouslyOnVideoProcessingQueue([] {});   // a second completion would be posted by now
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(setups, int(completions.size()));
    EXPECT_EQ(offMain, 0);
    for (size_t i = 0; i < completions.size(); ++i) {
        EXPECT_EQ(completions[i], 1) << i;
        ASSERT_TRUE(images[i]) << i;
        EXPECT_EQ(images[i].pixelWidth(), 32);
    }
    // Slot 0 is None, within one level of the photo, and slot 1 is Invert, far from it. Slots 1
    // and 9 both ask for Invert without review, one from each thread, and must agree.
    EXPECT_LE(largestDifference(images[0], photo), 1);     // "None"
    EXPECT_GT(largestDifference(images[1], photo), 100);   // "Invert"
    EXPECT_LE(largestDifference(images[1], images[fids.size() + 1]), 1);
}

// A review thumbnail is read back in the clear thumbnail's orientation, so that it shows as the photo does; the
// others are read upright.
TEST_F(FilterManagerTest, AReviewThumbnailKeepsTheClearThumbnailsOrientation)
{
    // This 24 by 16 picture is marked as turned right. The review thumbnail must keep that mark
    // and size, while the plain one comes back upright.
    const Image turned = rampPhoto(24, 16).withOrientation(ImageOrientation::Right);
    manager().setClearThumb(turned);
    Image review;
    Image plain;
    manager().getImageForFilterItem(
        manager().filterItemWithFID(100000), true, [](MVFilter&) {}, [&](Image image) { review = image; });
    manager().getImageForFilterItem(
        manager().filterItemWithFID(100000), false, [](MVFilter&) {}, [&](Image image) { plain = image; });
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return review && plain; }));
    EXPECT_EQ(review.orientation(), ImageOrientation::Right);
    EXPECT_EQ(review.size(), turned.size());
    // Applying each image's orientation to its bitmap compares the two pictures as they would be
    // shown.
    EXPECT_LE(largestDifference(Image(bitmapApplyingOrientation(*review.bitmap().value(), review.orientation())),
                                Image(bitmapApplyingOrientation(*turned.bitmap().value(), turned.orientation()))),
              4)
        << "shown as the photo is";
    EXPECT_EQ(plain.orientation(), ImageOrientation::Up);
}

// An overlay preset's thumbnail comes from its one-picture preview form, not from the full preset whose first
// picture differs.
TEST_F(FilterManagerTest, OverlayPresetsDrawTheirThumbnailFromTheirPreviewForm)
{
    const Image photo = rampPhoto(32, 24);
    manager().setClearThumb(photo);
    // Only catalogue items whose class has a preview form are checked. The count afterwards keeps
    // the test from passing when none are found.
    const auto& classes = MVFilterClassRegistry::standard();
    int overlayPresets = 0;
    for (const auto& item : manager().allFilters()) {
        if (!classes.respondsToInitForPreview(item->className()))
            continue;
        SCOPED_TRACE(item->className());
        ++overlayPresets;
        Image thumbnail;
        manager().getImageForFilterItem(
            item, false, [](MVFilter&) {}, [&](Image image) { thumbnail = image; });
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return bool(thumbnail); }));
        // Both forms are rendered from the same clear picture the thumbnail used, so only the form
        // differs between them.
        const Image preview = filtered(*classes.makeFilter(item->className(), true), manager().clearThumb());
        const Image full = filtered(*classes.makeFilter(item->className(), false), manager().clearThumb());
        // The thumbnail and the preview form's own output are drawn by two paths a few levels apart.
        EXPECT_LE(largestDifference(thumbnail, preview), 8);
        EXPECT_GT(largestDifference(thumbnail, full), 30);
    }
    EXPECT_GT(overlayPresets, 0);
}

TEST_F(FilterManagerTest, TheSetupBlockShapesTheThumbnail)
{
    manager().setClearThumb(rampPhoto());
    Image plain;
    Image grey;
    manager().getImageForFilterItem(
        manager().itemAtIndex(0), false, [](MVFilter&) {}, [&](Image image) { plain = image; });
    manager().getImageForFilterItem(
        manager().itemAtIndex(0), false, [](MVFilter& filter) { filter.adjustFilter()->setSaturation(0); },
        [&](Image image) { grey = image; });
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return plain && grey; }));
    auto p = pixelAt(grey, 3, 3);
    EXPECT_NEAR(p[0], p[1], 2);
    EXPECT_NEAR(p[1], p[2], 2);
    EXPECT_GT(largestDifference(plain, grey), 40);
}

// The thumbnails chosen by position: each form renders the item at its position through that item's own class,
// the asynchronous ones answering once on the main thread; a position out of range answers null at once.
TEST_F(FilterManagerTest, ThumbnailsByPositionRenderTheItemThereOrNothing)
{
    const Image photo = rampPhoto(32, 16);
    manager().setClearThumb(photo);
    // This index lies far past any list and is used for the null answers.
    const uint64_t beyond = 1'000'000;
    FilterManager& m = manager();
    using Ask = std::function<void(uint64_t, FilterManager::ImageCompletionBlock)>;
    struct Case {
        const char* name;
        Ask ask;
        std::function<Image(uint64_t)> expected;
    };
    // A null item gives an empty image, so the ASSERT on the expected picture catches a position
    // that names no item.
    auto of = [&](FilterManager::ItemRef item) { return item ? m.getImageForItem(*item) : Image(); };
    // Each case pairs an asynchronous form with the synchronous picture it should match. "group"
    // asks for item i of group 1, and the current-item form is matched against its own synchronous
    // twin.
    const Case cases[] = {
        {"item", [&](uint64_t i, auto done) { m.getImageForItemAtIndex(i, std::move(done)); },
         [&](uint64_t i) { return of(m.itemAtIndex(i)); }},
        {"current item", [&](uint64_t i, auto done) { m.getImageForCurrentItemAtIndex(i, std::move(done)); },
         [&](uint64_t i) { return m.getImageForCurrentItemAtIndex(i); }},
        {"item and favourite", [&](uint64_t i, auto done) { m.getImageForItemAndFavAtIndex(i, std::move(done)); },
         [&](uint64_t i) { return of(m.itemAndFavAtIndex(i)); }},
        {"group", [&](uint64_t i, auto done) { m.getImageForGroupAtIndex(1, i, std::move(done)); },
         [&](uint64_t i) { return of(m.itemAtIndexOfGroupIndex(i, 1)); }},
        {"group and favourite", [&](uint64_t i, auto done) { m.getImageForGroupAndFavAtIndex(1, i, std::move(done)); },
         [&](uint64_t i) { return of(m.itemAtIndexOfGroupAndFavIndex(i, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint64_t index : {uint64_t(1), beyond}) {
            int completions = 0;
            Image answer = photo;
            bool offMain = false;
            c.ask(index, [&](Image image) {
                offMain = offMain || !dispatch::isMainThread();
                ++completions;
                answer = image;
            });
            // Past the end, the answer comes before the call returns, exactly once and null.
            if (index == beyond) {
                EXPECT_EQ(completions, 1);
                EXPECT_FALSE(answer);
                continue;
            }
            // In range, the answer is awaited and the queue flushed and main loop drained so that
            // a second answer would show. The answer must have come once, on the main thread,
            // within two levels of the synchronous picture.
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return completions > 0; }));
            runSynchronouslyOnVideoProcessingQueue([] {});
            dispatch::RunLoop::main().drain();
            EXPECT_EQ(completions, 1);
            EXPECT_FALSE(offMain);
            ASSERT_TRUE(answer);
            const Image expected = c.expected(index);
            ASSERT_TRUE(expected);
            EXPECT_LE(largestDifference(answer, expected), 2);
        }
    }
    // The synchronous forms.
    EXPECT_LE(largestDifference(m.getImageForItemAtIndex(1), m.getImageForItem(*m.itemAtIndex(1))), 0);
    // The synchronous forms give an empty image past the end, while the one-argument group form
    // gives a picture for group 0.
    EXPECT_FALSE(m.getImageForItemAtIndex(beyond));
    EXPECT_FALSE(m.getImageForGroupAtIndex(beyond));
    EXPECT_TRUE(m.getImageForGroupAtIndex(0));
    EXPECT_FALSE(m.getImageForCurrentItemAtIndex(beyond));
}

}
