#include "platform/foundation/FileUtil.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/SourceIndex.h"
#include "tests/photos/PhotoLibraryFixture.h"
#include "tests/photos/PhotoSamples.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <unistd.h>

namespace sourceindextests {

namespace fs = std::filesystem;
using namespace photos;

using SourceIndex = PhotoLibraryFixture;

namespace {

// Saves one photo per source in one change ("" for a photo handed over without one); their identifiers by source.
std::map<std::string, std::string> saveFrom(const std::vector<std::string>& sources)
{
    std::vector<std::string> identifiers;
    const Result<void> saved = photos::PhotoLibrary::sharedPhotoLibrary().performChangesAndWait([&] {
        for (const std::string& source : sources) {
            auto request = AssetCreationRequest::creationRequestForAsset();
            request->addResourceWithType(ResourceType::Photo, photosamples::jpeg());
            request->setSource(source);
            identifiers.push_back(request->placeholderForCreatedAsset().localIdentifier);
        }
    });
    EXPECT_TRUE(saved);
    std::map<std::string, std::string> bySource;
    for (size_t i = 0; i < sources.size(); ++i)
        bySource[sources[i].empty() ? "(none) " + identifiers[i] : sources[i]] = identifiers[i];
    return bySource;
}

// Each asset of the listing is held by its identifier and source, and none of the others.
void expectTheLibraryAnswersAsItLists(const std::map<std::string, std::string>& saved)
{
    std::vector<Asset> listed = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
    for (const auto& [source, identifier] : saved) {
        SCOPED_TRACE(source);
        const auto asset = std::find_if(listed.begin(), listed.end(),
                                        [&](const Asset& each) { return each.localIdentifier == identifier; });
        const bool sourced = source.rfind("(none) ", 0) != 0;
        const bool listedNow = asset != listed.end();
        EXPECT_EQ(photos::PhotoLibrary::sharedPhotoLibrary().holdsAsset(identifier), listedNow);
        EXPECT_EQ(photos::PhotoLibrary::sharedPhotoLibrary().holdsAssetWithoutSource(identifier),
                  listedNow && !sourced);
        if (sourced) {
            EXPECT_EQ(photos::PhotoLibrary::sharedPhotoLibrary().holdsAssetMadeFrom(source), listedNow);
        }
    }
    EXPECT_FALSE(photos::PhotoLibrary::sharedPhotoLibrary().holdsAssetMadeFrom("never given"));
    EXPECT_FALSE(photos::PhotoLibrary::sharedPhotoLibrary().holdsAssetMadeFrom(""));
    EXPECT_FALSE(photos::PhotoLibrary::sharedPhotoLibrary().holdsAsset("0000/L0/001"));
}

}

// The library answers by source and by identifier as its listing does: an asset handed over without a source is held
// as one, one whose file a person took out of the folder is not held, and a change of sixty assets (the index of
// sources growing past its first room) and the photos after it are each found, after a start too.
TEST_F(SourceIndex, TheLibraryAnswersEachKeyAsItsListingDoes)
{
    std::map<std::string, std::string> saved = saveFrom({"photo A as unfiltered", "photo B as unfiltered", ""});
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));

    ASSERT_TRUE(fs::remove(folder() / "IMG_0002.JPG"));
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
    EXPECT_FALSE(library().holdsAssetMadeFrom("photo B as unfiltered"));

    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i)
        many.push_back("frame " + std::to_string(i));
    saved.merge(saveFrom(many));
    for (int i = 0; i < 3; ++i)
        saved.merge(saveFrom({"photo C" + std::to_string(i)}));
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
    ASSERT_TRUE(library().recoverInterruptedChanges());
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
    EXPECT_EQ(library().fetchAssets().size(), saved.size() - 1);
}

// Whatever became of the index of sources (lost, emptied, noise in its place, a header that no longer covers the last
// change as a process killed before its keys went in leaves it, a folder, a link to a person's file, or a second name
// elsewhere), the library answers as it lists and makes the table again from its records; what is none of its own is
// set aside, and the file a link or a second name leads to stays as it was.
TEST_F(SourceIndex, WhateverBecameOfItsIndexOfSourcesTheLibraryAnswersAndMakesItAgain)
{
    const fs::path table = folder() / sourceindex::kFileName;
    const fs::path outside = home() / "notes.txt";
    const plist::Data notes{'d', 'a', 'y', ' ', '3'};
    struct Case {
        const char* what;
        std::function<void()> damage;   // after a change, then the table left as the case says
        bool setAside;
    };
    plist::Data before;        // the table before the last change
    plist::Data outsideHeld;   // what the file outside holds, to stay so
    const Case cases[] = {
        {"lost", [&] { ASSERT_TRUE(fs::remove(table)); }, false},
        {"emptied", [&] { ASSERT_EQ(::truncate(table.c_str(), 0), 0); }, false},
        {"noise of its size",
         [&] {
             const int fd = ::open(table.c_str(), O_WRONLY);
             const plist::Data noise(size_t(fs::file_size(table)), 0x5a);
             ASSERT_EQ(::pwrite(fd, noise.data(), noise.size(), 0), ssize_t(noise.size()));
             ::close(fd);
         },
         true},
        {"as it was before the last change",
         [&] {
             // Written back in place: the folder looks unchanged, only the header tells.
             const int fd = ::open(table.c_str(), O_WRONLY | O_TRUNC);
             ASSERT_EQ(::write(fd, before.data(), before.size()), ssize_t(before.size()));
             ::close(fd);
         },
         false},
        {"a folder",
         [&] {
             ASSERT_TRUE(fs::remove(table));
             fs::create_directories(table / "in-the-way");
         },
         true},
        {"a link to a person's file",
         [&] {
             ASSERT_TRUE(fs::remove(table));
             writeFile(outside, notes);
             fs::create_symlink(outside, table);
         },
         true},
        {"a second name elsewhere (a snapshot's hard link)",
         [&] {
             fs::create_hard_link(table, outside);
             outsideHeld = contentsOf(outside);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::remove(outside);
        outsideHeld = notes;
        std::map<std::string, std::string> saved = saveFrom({"photo A", "", "photo B"});
        before = contentsOf(table);
        ASSERT_FALSE(before.empty());
        saved.merge(saveFrom({"photo C"}));
        ASSERT_NO_FATAL_FAILURE(c.damage());

        ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
        EXPECT_TRUE(sourceindex::covers(folder()));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(table)));
        bool keptAside = false;
        for (const std::string& name : fileNames(true))
            keptAside = keptAside || name.rfind(std::string(sourceindex::kFileName) + ".corrupt-", 0) == 0;
        EXPECT_EQ(keptAside, c.setAside);
        // Made again, the table takes the changes after it.
        saved.merge(saveFrom({"photo D"}));
        ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
        if (fs::exists(outside)) {
            EXPECT_EQ(contentsOf(outside), outsideHeld);
        }
    }
}

// A change cut short by a kill, its files whole, is finished before the library answers: its assets are held, once.
TEST_F(SourceIndex, AChangeCutShortIsFinishedBeforeTheLibraryAnswers)
{
    std::map<std::string, std::string> saved = saveFrom({"photo A"});
    std::vector<PreparedAsset> change(2);
    for (int i = 0; i < 2; ++i) {
        change[size_t(i)].localIdentifier = "K/" + std::to_string(i);
        change[size_t(i)].source = "killed " + std::to_string(i);
        change[size_t(i)].files.push_back({ResourceType::Photo, "JPG", photosamples::jpeg()});
        saved[change[size_t(i)].source] = change[size_t(i)].localIdentifier;
    }
    ASSERT_TRUE(killedBeforeItsRecord(std::move(change)));
    EXPECT_TRUE(library().holdsAssetMadeFrom("killed 1"));
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
    EXPECT_EQ(library().fetchAssets().size(), 3u);
}

// A change under way (another writer holding the library, here one held where it puts its file in place) is not
// waited for: the library answers at once for what it held before, the change's own asset not yet among them, and
// holds it once the change ends. Before, whoever asked (the review's save, drawing the screen) waited for the writer.
TEST_F(SourceIndex, AChangeUnderWayIsNotWaitedFor)
{
    std::map<std::string, std::string> saved = saveFrom({"photo A"});
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false, released = false, waitedOut = false;
    library().setWriteCheckForTesting([&](const fs::path&) -> Result<void> {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        waitedOut = !changed.wait_for(lock, hangLimitDuration, [&] { return released; });
        return {};
    });
    std::promise<Result<void>> ended;
    library().performChanges(
        [] {
            auto request = AssetCreationRequest::creationRequestForAsset();
            request->addResourceWithType(ResourceType::Photo, photosamples::jpeg());
            request->setSource("photo B");
        },
        [&](Result<void> result) { ended.set_value(std::move(result)); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, hangLimitDuration, [&] { return reached; }));
    }
    EXPECT_TRUE(library().holdsAssetMadeFrom("photo A"));
    EXPECT_FALSE(library().holdsAssetMadeFrom("photo B"));
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(waitedOut) << "the answers waited for the change";
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(ended.get_future().get());
    library().setWriteCheckForTesting({});
    EXPECT_TRUE(library().holdsAssetMadeFrom("photo B"));
}

}
