/*
 * Tests the filter catalogue that FilterManager builds: its flat list of entries against an
 * expected text table, the groups and the Favorites group, lookup by fid, path strings, favourites
 * kept in user defaults across restarts, and navigation by index. Each test runs in a temporary
 * home against a fresh manager. SetUp destroys any earlier instance so that the first manager()
 * call builds one from that home's defaults. Tests that change the stored defaults destroy the
 * manager again so the next call reads them. Positions in allFilters() count the table's 91
 * entries in order from zero.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "tests/support/TempHome.h"

namespace filtercataloguetests {

namespace {

// Every catalogue entry in order, as "group | title | class | fid".
const char* const s_expectedCatalogue = R"(Fun Pack | None | LumioClearFilter | 100000
Fun Pack | Majesty | LumioPolarizerFilter | 114002
Fun Pack | B&W | LumioSketchFilter2 | 114003
Fun Pack | Ice | MVVintageFilter07SepiaBlue | 104001
Fun Pack | Horror | MVScratchFilter03 | 106007
Fun Pack | Noise | MVGrainFilter03 | 106013
Fun Pack | Crystallize | LumioCrystallizeFilter | 201002
Fun Pack | Gradient | MVGradientFilter05 | 111005
Fun Pack | Shallow | MVGradientFilter06 | 111006
Fun Pack | Drama | MVBleachBypassFilter04 | 100003
Classics | Cool | LumioColorFilter2 | 201003
Classics | Warm | MVColorWarmFilter | 201004
Classics | Sepia | MVColorSepiaFilter | 201005
Classics | Softlight | MVGradientColorFilter03 | 111009
Classics | Aged | MVGradientColorFilter06 | 111012
Classics | Good Times | MVVintageFilter09Saturation50 | 107006
Classics | Clarity | MVLinearLightBlendFilter02 | 114001
Classics | Cinema | MVColorFilter11SepiaBrown | 103005
Classics | Discolored | MVBleachBypassFilterNew01 | 100007
Illustration | Brown | MVSketchColored04 | 109004
Illustration | Blue | MVSketchColored05 | 109005
Illustration | Violet | MVSketchColored06 | 109006
Illustration | Toon | LumioSmoothToonFilter | 108002
Illustration | Colored | MVSketchColored02 | 109003
Illustration | Pencil | MVSketchColored01 | 109002
Illustration | Edge | LumioSobelEdgeDetectionFilter2 | 108003
Illustration | Glow | MVGlowingFilter | 201007
Illustration | Halftone | LumioHalftoneColorFilter | 201008
Distortions | 2x2 | MVDistortionFilter10 | 116010
Distortions | 3x3 | MVDistortionFilter05 | 116005
Distortions | Duplicate | MVDistortionFilter06 | 116006
Distortions | Bulge | MVDistortionFilter01 | 116001
Distortions | Pinch | MVDistortionFilter02 | 116002
Distortions | Stretch | MVDistortionFilter03 | 116003
Distortions | Frame | MVDistortionFilter07 | 116007
Distortions | H Mirror | MVDistortionFilter09 | 116009
Distortions | V Mirror | MVDistortionFilter04 | 116004
Effects | Tape | MVScratchFilter04 | 106012
Effects | Scratches | MVScratchFilter | 106001
Effects | History | MVScratchFilter02 | 106002
Effects | Old TV | MVGrainFilter02 | 106008
Effects | Invert | LumioColorInvertFilter | 108004
Effects | Tilt Shift | MVTiltShiftFilter | 111015
Effects | Emboss | LumioEmbossFilter | 108005
Effects | Extrude | LumioExtrudeFilter | 201009
Effects | Mosaic | MVMosaicFilter | 201010
Dusk | Linlight | MVLinearLightBlendFilter | 114011
Dusk | Hue | MVHueFilter | 102001
Dusk | Vanilla | MVGradientColorFilter07 | 111013
Dusk | XPro | MVColorFilter05 | 106009
Dusk | Cyan | MVColorFilter | 106005
Dusk | Old Times | MVVintageFilter09 | 101005
Dusk | Burnt | MVPolarizerFilter01 | 113002
Dusk | Gloomy | MVNightFilter02 | 112002
Dusk | Night | MVNightFilter | 114009
Bleach Bypass | Bleach | MVBleachBypassFilter | 100001
Bleach Bypass | Black | MVBleachBypassFilter02 | 100002
Bleach Bypass | Cover | MVColorFilter02Saturation50 | 107007
Bleach Bypass | Drama | MVBleachBypassFilter04Saturation75 | 107008
Bleach Bypass | Deep | MVBleachBypassFilter02V2 | 100005
Bleach Bypass | Heavy | MVBleachBypassFilter04V2 | 100006
Bleach Bypass | High Noon | MVColorGradientFilter01 | 112003
Bleach Bypass | Illuminate | MVColorFilter04 | 102003
Bleach Bypass | Discolored | MVBleachBypassFilterNew01 | 100007
Colors | Only Reds | MVColorPickFilter02 | 115002
Colors | Only Green | MVColorPickFilter01 | 115001
Colors | Only Blue | MVColorPickFilter03 | 115003
Colors | Only Purple | MVColorPickFilter04 | 115004
Colors | Red | MVColorFilter08 | 106004
Colors | Green | MVColorFilter03 | 106006
Colors | Blue | MVBleachBypassFilter02SepiaBlue | 104002
Colors | Sunset | MVGradientColorFilter01 | 111007
Colors | Memories | MVVintageFilter | 101001
Vintage | Bleach | MVBleachBypassFilterSaturation25 | 107001
Vintage | Old Photo | MVBleachBypassFilterSepiaBrown | 103001
Vintage | Wood | MVBleachBypassFilter02SepiaBrown | 103002
Vintage | Stagelight | MVBleachBypassFilter04Saturation25 | 107002
Vintage | Mist | MVColorFilter11SepiaBlue | 104005
Vintage | Overcast | MVVintageFilter09Saturation75 | 107010
Vintage | Faded | MVColorFilter11 | 102005
Vintage | Original | MVColorFilter06 | 106010
Vintage | Backlit | MVBacklitFilter | 114003
B&W | Graylight | MVChannelGrayscaleFilter01 | 105007
B&W | Chrome | MVChannelGrayscaleFilter02 | 105008
B&W | Balanced | MVChannelGrayscaleFilter03 | 105009
B&W | Mezzotint | MVMezzoFilter | 201011
B&W | Gray | MVColorFilter11Saturation0 | 105004
B&W | Shadowy | MVBleachBypassFilter04Saturation0 | 105003
B&W | Clear | MVBleachBypassFilterSepiaBlue | 104003
B&W | Massive | MVBleachBypassFilter02Saturation0 | 105002
B&W | Grace | MVGrayscaleFilter01 | 105005
)";

// Builds a line in the table's own format and takes the group from the item's owner. An entry hung
// under the wrong group therefore fails the compare, just as a wrong title, class or fid does.
std::string describe(const FilterItem& item)
{
    return item.owner()->name() + " | " + item.name() + " | " + item.className() + " | " + std::to_string(item.fid());
}

// Gives every test a temporary home and a manager built afresh inside it.
class FilterCatalogueTest : public TempHome {
protected:
    void SetUp() override
    {
        // The home is set up before the manager is dropped and later rebuilt, so the rebuilt
        // manager reads and writes its favourites in the temporary home.
        TempHome::SetUp();
        FilterManager::destroyInstance();
    }
    void TearDown() override
    {
        // The manager goes before the home, the reverse of SetUp, so no instance outlives the home
        // it was built in.
        FilterManager::destroyInstance();
        TempHome::TearDown();
    }
    // The tests rely on instance() building a new manager on its first call after
    // destroyInstance().
    static FilterManager& manager() { return FilterManager::instance(); }
    // Keeps the favourites list's own order, since the tests compare ordered lists.
    static std::vector<std::string> favoriteNames()
    {
        std::vector<std::string> names;
        for (const auto& item : manager().favorites())
            names.push_back(item->name());
        return names;
    }
};

}

TEST_F(FilterCatalogueTest, EntriesMatchTheListInOrderWithTheirGroups)
{
    // Each table line is compared with the entry at the same position. The ASSERT stops the loop
    // before reading past the end of all when the table is longer, and the check after the loop
    // catches entries the table lacks. Messages number entries from one.
    std::istringstream expected(s_expectedCatalogue);
    std::string line;
    size_t index = 0;
    const auto& all = manager().allFilters();
    while (std::getline(expected, line)) {
        ASSERT_LT(index, all.size());
        EXPECT_EQ(describe(*all[index]), line) << "entry " << index + 1;
        ++index;
    }
    EXPECT_EQ(index, all.size());

    // Groups hold the same items in the same order, and every item sits in its own group once.
    size_t inGroups = 0;
    // One running index across all groups checks that the groups, read one after another, give
    // exactly the flat list; for example, Classics' first item must be all[10], after Fun Pack's
    // ten.
    for (const auto& group : manager().filtersRoot()->subItems()) {
        // Groups hang directly under the root and carry fid 0, which no catalogue entry uses.
        EXPECT_EQ(group->owner(), manager().filtersRoot());
        EXPECT_EQ(group->fid(), 0);
        for (const auto& item : group->subItems()) {
            ASSERT_LT(inGroups, all.size()) << group->name();
            EXPECT_EQ(item, all[inGroups]) << group->name();
            EXPECT_EQ(item->owner(), group);
            ++inGroups;
        }
    }
    EXPECT_EQ(inGroups, all.size());
    // There are 91 entries in ten groups, and the Favorites group makes the eleventh in the count
    // that includes it.
    EXPECT_EQ(manager().allItemsCount(), 91);
    EXPECT_EQ(manager().groupsCount(), 10);
    EXPECT_EQ(manager().groupsAndFavCount(), 11);
    // Only 89 fids are distinct, because 100007 (Discolored twice) and 114003 (B&W and Backlit)
    // are each listed twice.
    EXPECT_EQ(manager().idFilters().size(), 89u);
}

TEST_F(FilterCatalogueTest, LookupByFidKeepsTheTwiceListedEntries)
{
    const auto& all = manager().allFilters();
    // Lookup by fid answers the first entry in table order, while the idFilters map holds the
    // last. For 100007 that means Classics' Discolored at all[18] against the separate Bleach
    // Bypass item at all[63]. For 114003 it means Fun Pack's B&W against Vintage's Backlit at
    // all[81]. An unknown fid answers null.
    EXPECT_EQ(manager().filterItemWithFID(100000), all[0]);
    EXPECT_EQ(manager().filterItemWithFID(100007), all[18]);
    EXPECT_NE(all[18], all[63]);
    EXPECT_EQ(manager().idFilters().at(100007), all[63]);
    EXPECT_EQ(manager().filterItemWithFID(114003)->name(), "B&W");
    EXPECT_EQ(manager().idFilters().at(114003)->name(), "Backlit");
    EXPECT_EQ(manager().filterItemWithFID(123456), nullptr);
}

TEST_F(FilterCatalogueTest, PathsJoinTheNamesBelowTheRoot)
{
    // all[81] is Vintage's Backlit. The path joins group and item names with " : " and leaves the
    // root out, so a group's path is its name alone and the root's is empty. groupAtIndex counts
    // the ten groups from zero without Favorites, so 5 is Dusk.
    EXPECT_EQ(manager().allFilters()[81]->getPathString(), "Vintage : Backlit");
    EXPECT_EQ(manager().groupAtIndex(5)->getPathString(), "Dusk");
    EXPECT_EQ(manager().filtersRoot()->getPathString(), "");
}

TEST_F(FilterCatalogueTest, FirstStartStoresTheDefaultFavourites)
{
    // With nothing stored, the defaults are fids 114001, 111012 and 108002 in that order. The
    // Favorites group holds those same items in the same order and has no owner, which keeps it
    // out of the root's ten groups.
    EXPECT_EQ(favoriteNames(), (std::vector<std::string>{"Clarity", "Aged", "Toon"}));
    EXPECT_EQ(manager().favoritesGroup()->subItems(), manager().favorites());
    EXPECT_EQ(manager().favoritesGroup()->owner(), nullptr);
    UserDefaults::resetStandardUserDefaults();   // read back from the file, as the next launch does
    // Reading the key after the reset shows the defaults were written to the file on first start,
    // not only kept in memory.
    plist::Array stored = UserDefaults::standardUserDefaults().arrayForKey(FilterManager::kFavoriteFilterIdsKey);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(*stored[0].integerPtr(), 114001);
    EXPECT_EQ(*stored[2].integerPtr(), 108002);
}

TEST_F(FilterCatalogueTest, StoredFavouritesSkipUnknownAndRepeatedIds)
{
    FilterManager::destroyInstance();
    // A stored list replaces the defaults entirely. From 108002, 999999, 108002 the unknown id is
    // dropped and the repeat skipped, so Toon stands alone and neither Clarity nor Aged is added
    // back.
    UserDefaults::standardUserDefaults().setObject(plist::Array{108002, 999999, 108002},
                                                   FilterManager::kFavoriteFilterIdsKey);
    EXPECT_EQ(favoriteNames(), std::vector<std::string>{"Toon"});
}

// A stored id beyond 32 bits would wrap onto a real filter's id, and that favourite could then never be removed.
TEST_F(FilterCatalogueTest, StoredFavouritesBeyondThirtyTwoBitsNameNoFilter)
{
    FilterManager::destroyInstance();
    // Each of these values has low 32 bits equal to a real fid (114001, 111012, 108002), but the
    // whole value names none, so only 101001 (Memories) survives. Removing Memories then leaves an
    // empty list: within one manager the defaults do not return once the list is emptied.
    const int64_t wrapped[] = {(int64_t(1) << 32) + 114001, -(int64_t(1) << 32) + 111012, (int64_t(7) << 40) + 108002};
    UserDefaults::standardUserDefaults().setObject(plist::Array{wrapped[0], wrapped[1], wrapped[2], 101001},
                                                   FilterManager::kFavoriteFilterIdsKey);
    EXPECT_EQ(favoriteNames(), std::vector<std::string>{"Memories"});
    manager().makeItem(manager().filterItemWithFID(101001), false);
    EXPECT_TRUE(favoriteNames().empty());
}

TEST_F(FilterCatalogueTest, FavouriteChangesSurviveARestart)
{
    // Adding Memories appends it at the end, and removing Clarity closes the gap. After the
    // manager is destroyed and the file reread, the list is Aged, Toon, Memories in that order.
    manager().makeItem(manager().filterItemWithFID(101001), true);
    manager().makeItem(manager().filterItemWithFID(114001), false);
    FilterManager::destroyInstance();
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(favoriteNames(), (std::vector<std::string>{"Aged", "Toon", "Memories"}));
}

// Two entries share fid 114003: the favourites list and the Favorites group must hold the same one.
TEST_F(FilterCatalogueTest, MakingAFavouriteUsesOneItemForBothLists)
{
    // all[2] is Fun Pack's B&W with fid 114003, yet the favourite added is Backlit, the item
    // idFilters holds for that fid. From then on, lookup by 114003 answers Backlit too. Both lists
    // must hold that same pointer, and removing it brings them back equal at the three defaults.
    manager().makeItem(manager().allFilters()[2], true);
    ASSERT_FALSE(manager().favorites().empty());
    ASSERT_FALSE(manager().favoritesGroup()->subItems().empty());
    EXPECT_EQ(manager().favorites().back(), manager().favoritesGroup()->subItems().back());
    EXPECT_EQ(manager().favorites().back()->name(), "Backlit");
    EXPECT_EQ(manager().filterItemWithFID(114003)->name(), "Backlit");
    manager().makeItem(manager().allFilters()[2], false);
    EXPECT_EQ(manager().favorites(), manager().favoritesGroup()->subItems());
    EXPECT_EQ(manager().favoriteItemsCount(), 3);
}

TEST_F(FilterCatalogueTest, NavigationWrapsAndMovesBetweenGroups)
{
    const auto& favorites = manager().favorites();
    ASSERT_FALSE(favorites.empty());
    // Stepping past the last favourite wraps to the first, and stepping back from the first wraps
    // to the last.
    EXPECT_EQ(manager().filterItemNextToFilterItem(favorites.back()), favorites.front());
    EXPECT_EQ(manager().filterItemPrevToFilterItem(favorites.front()), favorites.back());
    EXPECT_EQ(manager().filterItemNextToFilterItem(manager().itemAtIndex(5)), favorites.front());

    // gotoIndex takes a group index, and both -1 and 10 (the groups are 0 to 9) leave the manager
    // at the root. In the group-and-favourite numbering Favorites is 0 and the groups follow
    // shifted by one, so 4 opens Distortions. Its nine items make position 9 one past the end.
    manager().gotoIndex(-1);
    EXPECT_TRUE(manager().isInRoot());
    manager().gotoGroupAndFavIndex(0);
    EXPECT_EQ(manager().currentFiltersRoot(), manager().favoritesGroup());
    EXPECT_EQ(manager().currentItemsCount(), manager().favoriteItemsCount());
    manager().gotoGroupAndFavIndex(4);
    EXPECT_EQ(manager().currentFiltersRoot()->name(), "Distortions");
    EXPECT_TRUE(manager().currentItemIsFilterAtIndex(0));
    EXPECT_FALSE(manager().currentItemIsFilterAtIndex(9));
    manager().gotoIndex(-1);
    EXPECT_TRUE(manager().isInRoot());
    manager().gotoIndex(10);
    EXPECT_TRUE(manager().isInRoot());

    // itemAtIndex counts all 91 entries, so 91 is past the end, and group index 10 names no group.
    // Position 2 of Favorites is Toon, the third default. Horror sits at 4 in Fun Pack, and the
    // three favourites ahead of it in the item-and-favourite numbering make its index 7. all[22]
    // is Toon, a default favourite.
    EXPECT_EQ(manager().itemAtIndex(91), nullptr);
    EXPECT_EQ(manager().itemAtIndexOfGroupIndex(0, 10), nullptr);
    EXPECT_EQ(manager().itemAtIndexOfGroupAndFavIndex(2, 0)->name(), "Toon");
    EXPECT_EQ(manager().indexOfItemAndFavInGroup(manager().itemAtIndex(4), manager().groupAtIndex(0)), 7u);
    EXPECT_EQ(manager().indexOfItem(manager().favoritesGroup()), FilterManager::kNotFound);
    EXPECT_TRUE(manager().itemFavoriteAtIndex(22));
    EXPECT_FALSE(manager().itemFavoriteAtIndex(91));
}

}
