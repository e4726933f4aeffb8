#include "src/Classes/Sharing/ShareItems.h"

#include "platform/foundation/UserDefaults.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

namespace shareitemstests {

namespace {

// "stamped", "bytes" or "picture" for each item.
std::string kinds(const std::vector<shareitems::ShareItem>& items, const PhotoItem& photo)
{
    const Image plain = photo.photoFull();
    std::string seen;
    for (const auto& item : items) {
        if (std::holds_alternative<plist::Data>(item)) {
            seen += std::get<plist::Data>(item) == *photo.photoFullData() ? "bytes " : "other-bytes ";
            continue;
        }
        const Image& picture = std::get<Image>(item);
        seen += (*picture.bitmap())->pixels == (*plain.bitmap())->pixels ? "picture " : "stamped ";
    }
    return seen;
}

}

class ShareItemsTest : public ExportTest {};

// The first rule that applies wins: the stamp before the portrait and location settings, which share the file.
TEST_F(ShareItemsTest, ItemKindFollowsTheSettingsInOrder)
{
    struct Case {
        bool stamps;
        int portrait;
        bool location;
        std::string kinds;
    };
    const Case cases[] = {
        {true, 1, true, "stamped "},
        {false, 1, false, "bytes "},
        {false, 0, true, "bytes "},
        {false, 0, false, "picture "},
    };
    auto photo = addPhoto(160, 120);
    for (const Case& c : cases) {
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setBool(c.stamps, "TIMESTAMPS");
        defaults.setInteger(c.portrait, "Key_IsPortraitModeOn");
        defaults.setBool(c.location, "IsGPSOn");
        EXPECT_EQ(kinds(shareitems::preparePhotosForSharePane({photo}), *photo), c.kinds)
            << c.stamps << c.portrait << c.location;
    }
}

TEST_F(ShareItemsTest, FromTheFirstIndexInOrderLeavingOutUnreadablePhotos)
{
    auto photos = addPhotos(3);
    std::filesystem::remove(photos[1]->photoFullPath());
    UserDefaults::standardUserDefaults().setBool(true, "IsGPSOn");
    auto items = shareitems::preparePhotosForSharePane(photos, 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::get<plist::Data>(items[0]), *photos[2]->photoFullData());
}

}
