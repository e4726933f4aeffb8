#include "src/Classes/Sharing/ShareItems.h"

#include "platform/foundation/FileUtil.h"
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
        if (std::holds_alternative<SharedBytes>(item)) {
            seen += *std::get<SharedBytes>(item).bytes().value() == *photo.photoFullData() ? "bytes " : "other-bytes ";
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
        EXPECT_EQ(kinds(shareitems::preparePhotosForSharePane({photo}).items, *photo), c.kinds)
            << c.stamps << c.portrait << c.location;
    }
}

// A photo that cannot be read has no item and is counted, as bytes and as a picture alike: one that is gone, and one
// cut inside its coded samples, whose header still reads.
TEST_F(ShareItemsTest, FromTheFirstIndexInOrderCountingUnreadablePhotos)
{
    auto photos = addPhotos(4, 320, 240);
    std::filesystem::remove(photos[1]->photoFullPath());
    const plist::Data whole = *photos[3]->photoFullData();
    const plist::Data cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 3 / 5));
    ASSERT_TRUE(Image::withData(cut)) << "cut inside its header";
    ASSERT_TRUE(files::writeAtomically(photos[3]->photoFullPath(), cut));
    for (const bool location : {true, false}) {
        SCOPED_TRACE(location ? "bytes" : "pictures");
        UserDefaults::standardUserDefaults().setBool(location, "IsGPSOn");
        const shareitems::Prepared prepared = shareitems::preparePhotosForSharePane(photos, 1);
        ASSERT_EQ(prepared.items.size(), 1u);
        EXPECT_EQ(prepared.unreadable, 2u);
        if (location)
            EXPECT_EQ(*std::get<SharedBytes>(prepared.items[0]).bytes().value(), *photos[2]->photoFullData());
        else
            EXPECT_EQ(std::get<Image>(prepared.items[0]).size(), photos[2]->photoFull().size());
    }
}

// A selection's pictures and files are never all held at once: each item's pixels, stamped or not, or its file's
// bytes, are made when a way out reads them and go once it has let them go.
TEST_F(ShareItemsTest, AnItemIsMadeWhenItsWayOutReadsItAndGoesOnceLetGo)
{
    auto photo = addPhoto(320, 240);
    for (const std::string kind : {"picture ", "stamped ", "bytes "}) {
        SCOPED_TRACE(kind);
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setBool(kind == "stamped ", "TIMESTAMPS");
        defaults.setBool(kind == "bytes ", "IsGPSOn");
        const shareitems::Prepared prepared = shareitems::preparePhotosForSharePane({photo});
        ASSERT_EQ(prepared.items.size(), 1u);
        std::weak_ptr<const void> read;
        if (const SharedBytes* bytes = std::get_if<SharedBytes>(&prepared.items[0])) {
            Result<std::shared_ptr<const plist::Data>> held = bytes->bytes();
            ASSERT_TRUE(held) << held.error().message;
            read = *held;
        } else {
            Result<BitmapRef> pixels = std::get<Image>(prepared.items[0]).bitmap();
            ASSERT_TRUE(pixels) << pixels.error().message;
            EXPECT_EQ((*pixels)->width, 320);
            read = *pixels;
        }
        EXPECT_TRUE(read.expired());
        EXPECT_EQ(kinds(prepared.items, *photo), kind);
    }
}

}
