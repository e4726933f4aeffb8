#include "platform/foundation/PropertyList.h"
#include "platform/photos/LibraryIndex.h"
#include "tests/photos/PhotoLibraryFixture.h"
#include "tests/photos/PhotoSamples.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace photos;

using LibraryIndex = PhotoLibraryFixture;

TEST_F(LibraryIndex, ADamagedIndexIsKeptAsideAndANewOneBegunWithoutReusingNames)
{
    const plist::Data damaged{'<', 'p', 'l', 'i', 's', 't', '>', 'c', 'u', 't'};
    writeFile(folder() / libraryindex::kFileName, damaged);
    writeFile(folder() / "IMG_0003.JPG", photosamples::jpeg());

    EXPECT_TRUE(library().fetchAssets().empty());
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));

    auto assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].resources[0].originalFilename, "IMG_0004.JPG");
    int keptAside = 0;
    for (const auto& name : fileNames(true))
        if (name.rfind(".library-damaged-", 0) == 0) {
            ++keptAside;
            EXPECT_EQ(contentsOf(folder() / name), damaged);
        }
    EXPECT_EQ(keptAside, 1);
}

TEST_F(LibraryIndex, RecordsThatCannotBeReadAreLeftOutOfFetchesButKept)
{
    auto record = [](const char* identifier, const char* mediaType, const char* file) {
        return plist::Dict{{"localIdentifier", identifier},
                           {"mediaType", mediaType},
                           {"creationDate", 1.0e9},
                           {"resources", plist::Array{plist::Dict{{"type", "photo"}, {"file", file}}}}};
    };
    plist::Array records{
        record("A/L0/001", "image", "IMG_0001.JPG"),
        record("B/L0/001", "image", "../../outside.jpg"),
        record("C/L0/001", "image", "/etc/passwd"),
        record("D/L0/001", "hologram", "IMG_0002.JPG"),
        plist::Dict{{"localIdentifier", "E/L0/001"}, {"mediaType", "image"}},
        "not a record",
    };
    fs::create_directories(folder());
    ASSERT_TRUE(libraryindex::write(folder(), records));

    auto assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].localIdentifier, "A/L0/001");
    EXPECT_EQ(assets[0].resources[0].fileURL, folder() / "IMG_0001.JPG");

    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    auto stored = libraryindex::read(folder());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->records.size(), records.size() + 1);
    EXPECT_TRUE(std::equal(records.begin(), records.end(), stored->records.begin()));
    EXPECT_EQ(library().fetchAssets().size(), 2u);
    EXPECT_TRUE(fs::exists(folder() / "IMG_0003.JPG")) << "the numbers the kept records name stay taken";
}
