/*
 * Checks the conversion between picker items and their property-list form. read turns a
 * dictionary's data array into items plus a selection order, accepting only addresses inside the
 * folders it is given and logging each one it refuses. write turns items back into elements
 * together with photo, video and duration totals. The helpers build one element from a URL and an
 * optional selection place, and one item record of a given type and duration.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItemList.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

namespace pickeritemlisttests {

using namespace pickeritems;

namespace {

// The only folder that read may accept addresses from in these tests.
const std::vector<std::filesystem::path> home{"/home/app"};

plist::Dict item(const std::string& url, std::optional<int> place = std::nullopt)
{
    plist::Dict dict{{itemURLKey, url}};
    if (place)
        dict[itemSelectionIndexKey] = *place;
    return dict;
}

std::shared_ptr<UIPickerItem> made(int type, double duration = 0)
{
    auto record = std::make_shared<UIPickerItem>();
    record->setType(type);
    record->setDuration(duration);
    record->setUrl("/home/app/x");
    return record;
}

}

TEST(PickerItemList, AFreshRecordCountsAsAPhoto)
{
    UIPickerItem fresh;
    EXPECT_EQ(fresh.type(), 0);
    EXPECT_FALSE(fresh.isVideo());
    // totalsOf counts a default record as one photo and charges it photoSeconds.
    Totals totals = totalsOf({std::make_shared<UIPickerItem>()});
    EXPECT_EQ(totals.photos, 1u);
    EXPECT_EQ(totals.duration, photoSeconds);
}

TEST(PickerItemList, AnElementWithoutAnAddressEmptiesTheWholeList)
{
    // Two good elements are not enough: the empty dictionary at the end has no URL, and the list
    // comes back with neither items nor selection.
    plist::Dict data{{dataKey, plist::Array{item("/home/app/a", 0), item("/home/app/b", 1), plist::Dict{}}}};
    List list = read(data, home);
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(list.selection.empty());
    // A data value that is not an array gives an empty list too.
    EXPECT_TRUE(read(plist::Dict{{dataKey, "not a list"}}, home).items.empty());
}

TEST(PickerItemList, SelectionPlacesAreClaimedByTheFirstItemAndUnclaimedPlacesSkipped)
{
    plist::Dict video = item("file:///home/app/v.mov", 3);
    video[itemIsVideoKey] = true;
    video[itemDurationKey] = 7.5;
    video[itemCroppingKey] = -1;
    // The string element is skipped without emptying the list; b asks for place 1, which a already
    // holds, while c and the video take places 0 and 3.
    plist::Dict data{
        {dataKey,
         plist::Array{item("/home/app/a", 1), "skipped", item("/home/app/b", 1), item("/home/app/c", 0), video}}};
    List list = read(data, home);
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.selection, (std::vector<int>{2, 0, 3}));   // places 0, 1, (2 unclaimed), 3
    EXPECT_TRUE(list.items[3]->isVideo());
    EXPECT_EQ(list.items[3]->duration(), 7.5);
    EXPECT_EQ(list.items[3]->cropping(), -1);
    EXPECT_EQ(list.items[3]->url(), "/home/app/v.mov");
    EXPECT_FALSE(list.items[3]->indexPath());   // read lists have no places in a grid
}

TEST(PickerItemList, AddressesOutsideTheApplicationsFoldersAreRefused)
{
    std::vector<std::string> logged;
    auto previous = zlog::setSink([&](zlog::Level, std::string_view line) { logged.emplace_back(line); });
    plist::Dict data{
        {dataKey,
         plist::Array{item("/etc/passwd", 0), item("/home/app/../../etc/shadow"), item("http://example.com/a.mov"),
                      item("relative/a.jpg"), item("/home/application/a.jpg"), item("/home/app/Documents/a.jpg", 1)}}};
    List list = read(data, home);
    zlog::setSink(previous);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0]->url(), "/home/app/Documents/a.jpg");
    // One log line for each refused address: outside the folder, climbing out with .., a web URL,
    // a relative path, and a folder that only shares the name's prefix.
    EXPECT_EQ(logged.size(), 5u);
}

TEST(PickerItemList, WritingASelectionGivesItsTotals)
{
    auto video = made(UIPickerItem::typeVideo, 10);
    video->setCropping(1);
    plist::Dict data = write({made(UIPickerItem::typePhoto), video, made(UIPickerItem::typePhoto)});
    // The 18 s are the video's 10 s plus 8 s for the two photos together.
    EXPECT_EQ(data[durationKey], plist::Value(18.0));
    EXPECT_EQ(data[countPhotoKey], plist::Value(2));
    EXPECT_EQ(data[countVideoKey], plist::Value(1));
    const plist::Array& elements = *data[dataKey].arrayPtr();
    ASSERT_EQ(elements.size(), 3u);
    // A photo with default fields is written with its URL alone.
    EXPECT_EQ(elements[0], plist::Value(plist::Dict{{itemURLKey, "/home/app/x"}}));
    EXPECT_EQ(elements[1][itemIsVideoKey], plist::Value(true));
    EXPECT_EQ(elements[1][itemCroppingKey], plist::Value(1));
}

}
