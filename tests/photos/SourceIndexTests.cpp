#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/LibraryFolder.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/SourceIndex.h"
#include "tests/photos/PhotoLibraryFixture.h"
#include "tests/photos/PhotoSamples.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sourceindextests {

namespace fs = std::filesystem;
using namespace photos;

using SourceIndex = PhotoLibraryFixture;

namespace {

// Saves one photo per source in one change ("" for a photo handed over without one), each a live photo when `live`;
// their identifiers by source.
std::map<std::string, std::string> saveFrom(const std::vector<std::string>& sources, bool live = false)
{
    std::vector<std::string> identifiers;
    const Result<void> saved = photos::PhotoLibrary::sharedPhotoLibrary().performChangesAndWait([&] {
        for (const std::string& source : sources) {
            auto request = AssetCreationRequest::creationRequestForAsset();
            request->addResourceWithType(ResourceType::Photo, photosamples::jpeg());
            if (live)
                request->addResourceWithType(ResourceType::PairedVideo, photosamples::movie());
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

// The sources of `saved` (those of assets handed over with one).
std::vector<std::string> sourcesOf(const std::map<std::string, std::string>& saved)
{
    std::vector<std::string> sources;
    for (const auto& [source, identifier] : saved)
        if (source.rfind("(none) ", 0) != 0)
            sources.push_back(source);
    return sources;
}

// A save as the review's makes one: each source the library does not hold is saved, in one change; the identifiers
// of those saved, by source.
std::map<std::string, std::string> saveWhatTheLibraryLacks(const std::vector<std::string>& sources)
{
    std::vector<std::string> lacking;
    for (const std::string& source : sources)
        if (!photos::PhotoLibrary::sharedPhotoLibrary().holdsAssetMadeFrom(source))
            lacking.push_back(source);
    return lacking.empty() ? std::map<std::string, std::string>{} : saveFrom(lacking);
}

// Another writer holding the library's lock, as one does while its change is under way.
class LockHeldElsewhere {
public:
    explicit LockHeldElsewhere(const fs::path& folder)
        : m_fd(::open((folder / ".library.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~LockHeldElsewhere() { ::close(m_fd); }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

private:
    int m_fd;
};

// What `cp -a` keeps of a folder of files: each file's bytes and times, and the folder's times.
struct FolderCopy {
    struct File {
        plist::Data bytes;
        std::array<timespec, 2> times;   // accessed, modified
    };
    std::map<std::string, File> files;
    std::array<timespec, 2> times;
};

FolderCopy copyOf(const fs::path& folder)
{
    FolderCopy copy;
    struct stat status {};
    EXPECT_EQ(::stat(folder.c_str(), &status), 0);
    copy.times = {status.st_atim, status.st_mtim};
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_EQ(::stat(entry.path().c_str(), &status), 0);
        copy.files[entry.path().filename().string()] = {files::readFile(entry.path(), kTestFileBytes).value(),
                                                        {status.st_atim, status.st_mtim}};
    }
    return copy;
}

// The copy put back as `cp -a copy/. folder/` puts it: each file written in place (made where it is missing) and
// given its times back, then the folder its own; the files the copy lacks stay.
void putBack(const FolderCopy& copy, const fs::path& folder)
{
    for (const auto& [name, file] : copy.files) {
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(::write(fd, file.bytes.data(), file.bytes.size()), ssize_t(file.bytes.size()));
        EXPECT_EQ(::futimens(fd, file.times.data()), 0);
        ::close(fd);
    }
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), copy.times.data(), 0), 0);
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

// The index of sources answers for each photo saved by its identifier and by its source (or as one without a source),
// giving the photo's file: every slot of it whole and at its place.
void expectTheTableAnswersForEach(const std::map<std::string, std::string>& saved)
{
    for (const auto& [source, identifier] : saved) {
        SCOPED_TRACE(source);
        const bool sourced = source.rfind("(none) ", 0) != 0;
        for (const sourceindex::Key& key :
             {sourceindex::Key{sourceindex::Key::Kind::Identifier, identifier},
              sourced ? sourceindex::Key{sourceindex::Key::Kind::Source, source}
                      : sourceindex::Key{sourceindex::Key::Kind::IdentifierWithoutSource, identifier}}) {
            const std::optional<std::vector<std::string>> files = sourceindex::filesFor(paths::photoLibrary(), key);
            EXPECT_TRUE(files && files->size() == 1) << key.text;
        }
    }
}

// The table's slots as it lays them out: a header of 128 bytes, then slots of 24, each its key's hash first (0 for
// an empty one), at the hash's place or the next free one after it.
constexpr size_t kHeaderBytes = 128, kSlotBytes = 24;

uint64_t hashInSlot(const plist::Data& table, size_t slot)
{
    uint64_t hash = 0;
    std::memcpy(&hash, table.data() + kHeaderBytes + slot * kSlotBytes, sizeof hash);
    return hash;
}

// The table with two taken slots swapped, each of them at its hash's place with an empty one after it: their count and
// the sum of what they hold are kept, but a question for either meets the other at its place.
plist::Data withTwoTakenSlotsSwapped(plist::Data table)
{
    const size_t capacity = (table.size() - kHeaderBytes) / kSlotBytes;
    std::vector<size_t> alone;
    for (size_t slot = 0; slot < capacity && alone.size() < 2; ++slot) {
        const uint64_t hash = hashInSlot(table, slot);
        if (hash != 0 && (hash & (capacity - 1)) == slot && hashInSlot(table, (slot + 1) % capacity) == 0)
            alone.push_back(slot);
    }
    EXPECT_EQ(alone.size(), 2u) << "too few slots alone in the table";
    if (alone.size() == 2)
        std::swap_ranges(table.begin() + std::ptrdiff_t(kHeaderBytes + alone[0] * kSlotBytes),
                         table.begin() + std::ptrdiff_t(kHeaderBytes + (alone[0] + 1) * kSlotBytes),
                         table.begin() + std::ptrdiff_t(kHeaderBytes + alone[1] * kSlotBytes));
    return table;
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

// From an empty library, photo after photo past the first room of its index of sources: after each save the index of
// sources covers the library as it is and answers for every photo saved, so that no question reads the library whole.
TEST_F(SourceIndex, AfterEachSaveItsIndexOfSourcesAnswersForEveryPhoto)
{
    for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        saveFrom({"photo " + std::to_string(i)});
        ASSERT_TRUE(sourceindex::covers(folder()));
        for (int j = 1; j <= i; ++j) {
            const std::optional<std::vector<std::string>> files =
                sourceindex::filesFor(folder(), {sourceindex::Key::Kind::Source, "photo " + std::to_string(j)});
            ASSERT_TRUE(files) << "photo " << j;
            EXPECT_EQ(*files, std::vector<std::string>{libraryindex::fileName(j, "JPG")});
        }
    }
}

// Whatever became of the index of sources (lost, emptied, noise in its place, its slots zeroed under a whole header as
// a disk fault leaves a block, another library's of as many keys, a header that no longer covers the last change as a
// process killed before its keys went in leaves it, two of its slots swapped, the folder put back in place from a copy
// taken before the last change with its times kept, a folder, a link to a person's file, or a second name elsewhere),
// or of the names of the files it gives (a photo renamed by hand to a higher number or in lower case, another renamed
// into its name, the live photo's pair renamed), the library answers as it lists, each photo listed once, the live
// photo with its movie: while another writer holds it by reading itself whole, then from the table made again from its
// records, which then answers for every photo; what is none of its own is set aside, and the file a link or a second
// name leads to stays as it was. A save of every photo saved then adds nothing, and a new photo once.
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
    FolderCopy copy;           // the folder before the last change
    plist::Data other;         // the table of another library of as many assets
    plist::Data outsideHeld;   // what the file outside holds, to stay so
    // The table's bytes from `at` on written in place, and nothing after them: the folder looks unchanged.
    auto overwrite = [&](const plist::Data& bytes, off_t at) {
        const int fd = ::open(table.c_str(), O_WRONLY);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), ssize_t(bytes.size()));
        ASSERT_EQ(::ftruncate(fd, at + off_t(bytes.size())), 0);
        ::close(fd);
    };
    const Case cases[] = {
        {"lost", [&] { ASSERT_TRUE(fs::remove(table)); }, false},
        {"emptied", [&] { ASSERT_EQ(::truncate(table.c_str(), 0), 0); }, false},
        {"noise of its size", [&] { overwrite(plist::Data(size_t(fs::file_size(table)), 0x5a), 0); }, true},
        {"its slots zeroed under a whole header",
         [&] {
             constexpr off_t kHeader = 128;   // the header's room, as the table lays itself out
             overwrite(plist::Data(size_t(fs::file_size(table)) - size_t(kHeader), 0), kHeader);
         },
         false},
        {"another library's of as many keys", [&] { overwrite(other, 0); }, false},
        {"put back with the folder from a copy taken before the last change", [&] { putBack(copy, folder()); }, false},
        // Only the header tells.
        {"as it was before the last change", [&] { overwrite(before, 0); }, false},
        // Only each slot's check of its place tells.
        {"two taken slots swapped, their count and sum kept",
         [&] { overwrite(withTwoTakenSlotsSwapped(contentsOf(table)), 0); }, false},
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
        {"a photo renamed by hand, its number higher",
         [&] { fs::rename(folder() / "IMG_0002.JPG", folder() / "IMG_0099.JPG"); }, false},
        {"a photo renamed by hand in lower case",
         [&] { fs::rename(folder() / "IMG_0003.JPG", folder() / "img_0003.jpg"); }, false},
        {"two photos' names moved along by hand, one into the other's",
         [&] {
             fs::rename(folder() / "IMG_0001.JPG", folder() / "IMG_0097.JPG");
             fs::rename(folder() / "IMG_0003.JPG", folder() / "IMG_0001.JPG");
         },
         false},
        {"the live photo renamed by hand with its movie",
         [&] {
             fs::rename(folder() / "IMG_0004.JPG", folder() / "IMG_0098.JPG");
             fs::rename(folder() / "IMG_0004.MOV", folder() / "IMG_0098.MOV");
         },
         false},
    };
    {
        const fs::path elsewhere = home() / "another library";
        std::vector<PreparedAsset> four(4);
        for (size_t i = 0; i < four.size(); ++i) {
            four[i].localIdentifier = "O/" + std::to_string(i);
            four[i].source = "another photo " + std::to_string(i);
            four[i].files.push_back({ResourceType::Photo, "JPG", photosamples::jpeg()});
        }
        ASSERT_TRUE(LibraryFolder(elsewhere).add(std::move(four)));
        other = contentsOf(elsewhere / sourceindex::kFileName);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::remove(outside);
        outsideHeld = notes;
        std::map<std::string, std::string> saved = saveFrom({"photo A", "", "photo B"});
        before = contentsOf(table);
        ASSERT_FALSE(before.empty());
        copy = copyOf(folder());
        saved.merge(saveFrom({"photo C"}, true));
        ASSERT_NO_FATAL_FAILURE(c.damage());

        {
            const LockHeldElsewhere held(folder());
            ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
        }
        ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
        EXPECT_TRUE(sourceindex::covers(folder()));
        ASSERT_NO_FATAL_FAILURE(expectTheTableAnswersForEach(saved));
        const std::vector<Asset> listed = library().fetchAssets();
        EXPECT_EQ(listed.size(), saved.size());
        const auto live = std::find_if(listed.begin(), listed.end(),
                                       [&](const Asset& asset) { return asset.localIdentifier == saved["photo C"]; });
        ASSERT_NE(live, listed.end());
        EXPECT_EQ(live->resources.size(), 2u) << "the live photo's movie";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(table)));
        bool keptAside = false;
        for (const std::string& name : fileNames(true))
            keptAside = keptAside || name.rfind(std::string(sourceindex::kFileName) + ".corrupt-", 0) == 0;
        EXPECT_EQ(keptAside, c.setAside);
        // Made again, the table takes the changes after it.
        std::vector<std::string> again = sourcesOf(saved);
        again.push_back("photo D");
        const std::map<std::string, std::string> added = saveWhatTheLibraryLacks(again);
        EXPECT_EQ(added.size(), 1u);
        EXPECT_TRUE(added.count("photo D"));
        EXPECT_EQ(library().fetchAssets().size(), listed.size() + 1);
        saved.merge(std::map<std::string, std::string>(added));
        ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
        if (fs::exists(outside)) {
            EXPECT_EQ(contentsOf(outside), outsideHeld);
        }
    }
}

// Another library's slots, as many keys, under this library's header (its count and sum, covering the folder), as a
// restore of the wrong library's blocks leaves them: the save that takes the table past its room reads it whole to grow
// it, finds keys that are not its records', and leaves it to be made again. Every photo stays held, and a save of them
// all adds nothing.
TEST_F(SourceIndex, AnotherLibrarysSlotsUnderItsHeaderAreNotGrownIntoItsTable)
{
    // 24 photos, 48 keys: the table's first room is full.
    std::vector<std::string> sources, others;
    for (int i = 0; i < 24; ++i) {
        sources.push_back("photo " + std::to_string(i));
        others.push_back("another photo " + std::to_string(i));
    }
    std::map<std::string, std::string> saved = saveFrom(sources);
    const fs::path table = folder() / sourceindex::kFileName;
    const fs::path elsewhere = home() / "another library";
    std::vector<PreparedAsset> theirs(others.size());
    for (size_t i = 0; i < theirs.size(); ++i) {
        theirs[i].localIdentifier = "O/" + std::to_string(i);
        theirs[i].source = others[i];
        theirs[i].files.push_back({ResourceType::Photo, "JPG", photosamples::jpeg()});
    }
    ASSERT_TRUE(LibraryFolder(elsewhere).add(std::move(theirs)));
    plist::Data mixed = contentsOf(table);
    const plist::Data other = contentsOf(elsewhere / sourceindex::kFileName);
    ASSERT_EQ(mixed.size(), other.size());
    std::copy(other.begin() + std::ptrdiff_t(kHeaderBytes), other.end(), mixed.begin() + std::ptrdiff_t(kHeaderBytes));
    {
        const int fd = ::open(table.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, mixed.data(), mixed.size(), 0), ssize_t(mixed.size()));
        ::close(fd);
    }

    saved.merge(saveFrom({"photo 24"}));
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
    for (const std::string& source : others)
        EXPECT_FALSE(library().holdsAssetMadeFrom(source)) << source;
    EXPECT_TRUE(saveWhatTheLibraryLacks(sourcesOf(saved)).empty());
    EXPECT_EQ(library().fetchAssets().size(), saved.size());
}

// The index or its additions rewritten in place at their size with their times put back (an edit by hand, a sync
// tool's restore), or a photo put in by hand with the folder's time put back: only their times of last change tell,
// and the library answers as it lists at the next question: a source the records no longer give is not held, and the
// photo put in is recorded and held by the identifier it is listed with.
TEST_F(SourceIndex, ChangesWithTheirTimesPutBackAreToldByTheirTimesOfLastChange)
{
    // The file's bytes changed in place by `edit`, its size and times kept.
    auto rewrittenInPlace = [](const fs::path& file, const std::function<void(plist::Data&)>& edit) {
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        plist::Data bytes = contentsOf(file);
        const size_t size = bytes.size();
        edit(bytes);
        ASSERT_EQ(bytes.size(), size);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        const timespec times[2] = {status.st_atim, status.st_mtim};
        EXPECT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    };
    // "photo <letter>" made "photo Z", as often as it is there; the text is as long as before.
    auto renamed = [](plist::Data& bytes, char letter) {
        const std::string from = std::string("photo ") + letter;
        size_t found = 0;
        for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end();
             ++found)
            *(at + std::ptrdiff_t(from.size() - 1)) = 'Z';
        EXPECT_GT(found, 0u) << from;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the index, its photo A made photo Z",
         [&] {
             rewrittenInPlace(folder() / libraryindex::kFileName, [&](plist::Data& bytes) { renamed(bytes, 'A'); });
         }},
        {"its additions, their photo C made photo Z",
         [&] {
             rewrittenInPlace(folder() / libraryindex::kAdditionsFileName, [&](plist::Data& bytes) {
                 std::string text(bytes.begin(), bytes.end()), edited;
                 for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
                     std::optional<std::vector<uint8_t>> line = base64::decode(text.substr(at, end - at));
                     ASSERT_TRUE(line);
                     if (std::string(line->begin(), line->end()).find("photo C") != std::string::npos)
                         renamed(*line, 'C');
                     edited += base64::encode(*line) + "\n";
                 }
                 bytes.assign(edited.begin(), edited.end());
             });
         }},
        {"a photo put in by hand, the folder's times put back",
         [&] {
             struct stat status {};
             ASSERT_EQ(::stat(folder().c_str(), &status), 0);
             writeFile(folder() / "IMG_0100.JPG", photosamples::jpeg());
             const timespec times[2] = {status.st_atim, status.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, folder().c_str(), times, 0), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        saveFrom({"photo A", "photo B"});
        // The index written whole with its records, as a read whole that takes a file put in by hand writes it; then a
        // change in its additions.
        writeFile(folder() / "IMG_0050.JPG", photosamples::jpeg());
        ASSERT_TRUE(library().holdsAssetMadeFrom("photo A"));
        saveFrom({"photo C"});
        ASSERT_TRUE(sourceindex::covers(folder()));
        ASSERT_NO_FATAL_FAILURE(c.change());

        EXPECT_TRUE(library().holdsAssetMadeFrom("photo B"));
        const std::vector<Asset> listed = library().fetchAssets();
        for (const Asset& asset : listed)
            EXPECT_TRUE(library().holdsAsset(asset.localIdentifier)) << asset.resources.front().originalFilename;
        for (const std::string source : {"photo A", "photo B", "photo C"})
            EXPECT_EQ(
                library().holdsAssetMadeFrom(source),
                std::any_of(listed.begin(), listed.end(), [&](const Asset& asset) { return asset.source == source; }))
                << source;
    }
}

// The start's pass over the library runs on the library's queue, so that the camera does not wait for it; an answer
// asked while it works waits for it. Here a change cut short by a kill is still to be finished: an answer that did not
// wait would come from the index of sources as it was before that change ("not held"), and a save would then hand
// the photo over again.
TEST_F(SourceIndex, AnAnswerAskedWhileTheStartsPassWorksWaitsForIt)
{
    std::map<std::string, std::string> saved = saveFrom({"photo A"});
    std::vector<PreparedAsset> change(1);
    change[0].localIdentifier = "K/0";
    change[0].source = "killed 0";
    change[0].files.push_back({ResourceType::Photo, "JPG", photosamples::jpeg()});
    saved["killed 0"] = "K/0";
    ASSERT_TRUE(killedBeforeItsRecord(std::move(change)));

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, released = false;
    library().setStartPassHoldsForTesting([&] {
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait_for(lock, hangLimitDuration, [&] { return released; });
    });
    const LogCapture log;
    std::future<bool> held;
    auto answered = [&] { return held.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    library().recoverInterruptedChangesInBackground();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, hangLimitDuration, [&] { return holding; }));
    }
    held = std::async(std::launch::async, [] { return library().holdsAssetMadeFrom("killed 0"); });
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
        [&] { return log.containsPart("waits for the start's pass") || answered(); }));
    EXPECT_FALSE(answered()) << "answered while the start's pass worked";
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    EXPECT_TRUE(held.get());
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
    EXPECT_EQ(library().fetchAssets().size(), 2u);
}

// A folder put back in place from a copy taken many photos ago, its times kept, is read whole by the next save as by
// the next question: the save takes a number no file holds, and every photo is listed and held once. Before, the save
// took the numbers after the copy's highest, found each taken, and failed.
TEST_F(SourceIndex, AFolderPutBackFromACopyTakenManyPhotosAgoTakesTheNextSave)
{
    std::map<std::string, std::string> saved = saveFrom({"photo A"});
    const FolderCopy copy = copyOf(folder());
    std::vector<std::string> many;
    for (int i = 0; i < 120; ++i)
        many.push_back("frame " + std::to_string(i));
    saved.merge(saveFrom(many));
    ASSERT_NO_FATAL_FAILURE(putBack(copy, folder()));

    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_EQ(library().fetchAssets().size(), saved.size() + 1);
    ASSERT_NO_FATAL_FAILURE(expectTheLibraryAnswersAsItLists(saved));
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
