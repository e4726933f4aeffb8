#include "platform/foundation/Base64.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/AssetFileTag.h"
#include "platform/photos/LibraryFolder.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/PhotosError.h"
#include "platform/photos/SourceIndex.h"
#include "tests/photos/PhotoLibraryFixture.h"
#include "tests/photos/PhotoSamples.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace libraryindextests {

namespace fs = std::filesystem;
using namespace photos;

using LibraryIndex = PhotoLibraryFixture;

namespace {

// The folder's files as a library wrote them before its files carried their records (or on a file system that
// keeps no attributes): only the index and its additions know the assets.
void forgetTheFilesOwnRecords(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        ::removexattr(entry.path().c_str(), assetfiletag::kAttributeName);
}

// What a person sees of an asset and the application keys on: its identifier, source, files and date.
std::vector<std::string> identities(const std::vector<Asset>& assets)
{
    std::vector<std::string> seen;
    for (const Asset& asset : assets) {
        std::string files;
        for (const AssetResource& resource : asset.resources)
            files += " " + resource.originalFilename;
        seen.push_back(asset.localIdentifier + " from '" + asset.source + "':" + files + " at "
                       + std::to_string(asset.creationDate));
    }
    return seen;
}

}

// A damaged index is kept aside and made again: the records still whole in it as they were, and an asset for each
// of the folder's files that none of those names, taken when the photo's metadata says (here files that carry no
// record of their own, as earlier libraries wrote them); the count and the listing match the folder, and numbering
// goes on after its files.
TEST_F(LibraryIndex, ADamagedIndexIsMadeAgainFromWhatItStillHoldsAndTheFolder)
{
    std::mt19937 random(58);
    plist::Data noise(3000);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    struct Case {
        const char* name;
        std::function<plist::Data(plist::Data)> damage;
    };
    for (const auto& [name, damage] : std::initializer_list<Case>{
             {"cut in half",
              [](plist::Data index) { return plist::Data(index.begin(), index.begin() + long(index.size() / 2)); }},
             {"random bytes", [&](plist::Data) { return noise; }},
             {"emptied", [](plist::Data) { return plist::Data{}; }}}) {
        SCOPED_TRACE(name);
        fs::remove_all(folder());
        for (int day = 1; day <= 4; ++day)
            ASSERT_TRUE(savePhoto(photosamples::jpeg("2024:01:0" + std::to_string(day) + " 10:00:00")));
        ASSERT_TRUE(library().performChangesAndWait([] {
            auto live = AssetCreationRequest::creationRequestForAsset();
            live->addResourceWithType(ResourceType::Photo, photosamples::jpeg("2024:01:05 10:00:00"));
            live->addResourceWithType(ResourceType::PairedVideo, photosamples::movie());
        }));
        forgetTheFilesOwnRecords(folder());
        const std::vector<Asset> before = library().fetchAssets();
        ASSERT_EQ(before.size(), 5u);
        // Every record in the index, in the XML form earlier libraries stored (and no additions beside it).
        const fs::path index = folder() / libraryindex::kFileName;
        ASSERT_TRUE(plist::writeFile(
            index, plist::Dict{{"version", 1}, {"assets", libraryindex::read(folder()).value().records}},
            plist::Format::Xml));
        fs::remove(folder() / libraryindex::kAdditionsFileName);
        const plist::Data damaged = damage(contentsOf(index));
        writeFile(index, damaged);

        ASSERT_TRUE(library().recoverInterruptedChanges());
        const std::vector<Asset> after = library().fetchAssets();
        ASSERT_EQ(after.size(), 5u);
        size_t sameIdentifier = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(before[i].resources[0].originalFilename);
            ASSERT_EQ(after[i].resources.size(), before[i].resources.size());
            for (size_t r = 0; r < after[i].resources.size(); ++r) {
                EXPECT_EQ(after[i].resources[r].originalFilename, before[i].resources[r].originalFilename);
                EXPECT_EQ(after[i].resources[r].type, before[i].resources[r].type);
            }
            EXPECT_EQ(after[i].creationDate, before[i].creationDate);
            sameIdentifier += after[i].localIdentifier == before[i].localIdentifier;
        }
        // The records before the cut are kept as they were; nothing of the others could be read.
        if (name == std::string("cut in half"))
            EXPECT_GE(sameIdentifier, 1u);
        else
            EXPECT_EQ(sameIdentifier, 0u);
        int keptAside = 0;
        for (const auto& file : fileNames(true))
            if (file.rfind(".library-damaged-", 0) == 0) {
                ++keptAside;
                EXPECT_EQ(contentsOf(folder() / file), damaged);
            }
        EXPECT_EQ(keptAside, 1);

        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        const std::vector<Asset> next = library().fetchAssets();
        ASSERT_EQ(next.size(), 6u);
        EXPECT_EQ(next.back().resources[0].originalFilename, "IMG_0006.JPG");
    }
}

// An index that reads well but has lost records, or one too large to be any this library wrote, hides no photo:
// each file no readable record names is listed from the file (one carrying no record of its own, as earlier
// libraries wrote them), logged by name, and recorded at the next start; the records that still read keep their
// identifiers.
TEST_F(LibraryIndex, EveryPhotoFileIsListedWhateverTheIndexHolds)
{
    using Records = std::function<plist::Array(const plist::Array&)>;
    struct Case {
        const char* name;
        Records records;   // the crafted index's records, from the five the saves wrote; none: a hole too large
        size_t keptIdentifiers;
    };
    for (const auto& [name, records, keptIdentifiers] : std::initializer_list<Case>{
             {"records of the wrong type",
              [](const plist::Array&) {
                  return plist::Array{"IMG_0001.JPG", 2, true, plist::Array{}, plist::Dict{{"file", "IMG_0005.JPG"}}};
              },
              0},
             {"an empty list", [](const plist::Array&) { return plist::Array{}; }, 0},
             {"two of the five records",
              [](const plist::Array& all) {
                  return plist::Array{all[1], all[3]};
              },
              2},
             {"a hole past the bound", nullptr, 0}}) {
        SCOPED_TRACE(name);
        fs::remove_all(folder());
        for (int day = 1; day <= 5; ++day)
            ASSERT_TRUE(savePhoto(photosamples::jpeg("2024:01:0" + std::to_string(day) + " 10:00:00")));
        forgetTheFilesOwnRecords(folder());
        const std::vector<Asset> saved = library().fetchAssets();
        ASSERT_EQ(saved.size(), 5u);
        // Every record in the index itself, none in its additions.
        ASSERT_TRUE(libraryindex::write(folder(), libraryindex::read(folder()).value().records));
        const fs::path index = folder() / libraryindex::kFileName;
        if (records) {
            ASSERT_TRUE(libraryindex::write(folder(), records(libraryindex::read(folder()).value().records)));
        } else {
            fs::resize_file(index, libraryindex::kLargestFileBytes + 1);
        }

        auto listed = [&] {
            LogCapture log;
            std::vector<Asset> assets = library().fetchAssets();
            std::vector<std::string> files;
            for (const Asset& asset : assets)
                files.push_back(asset.resources.at(0).originalFilename);
            EXPECT_EQ(files,
                      (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG",
                                                "IMG_0005.JPG"}));
            for (size_t i = 0; i < std::min(assets.size(), saved.size()); ++i)
                EXPECT_EQ(assets[i].creationDate, saved[i].creationDate);
            return std::pair(assets, log.lines());
        };
        const auto [before, said] = listed();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& line) {
            return line.find("IMG_0003.JPG") != std::string::npos;
        })) << "the log names the files listed from the folder";

        ASSERT_TRUE(library().recoverInterruptedChanges());
        const auto [after, saidAfter] = listed();
        EXPECT_TRUE(std::none_of(saidAfter.begin(), saidAfter.end(), [](const std::string& line) {
            return line.find("no readable record") != std::string::npos;
        })) << "the files are recorded";
        size_t kept = 0;
        for (size_t i = 0; i < after.size(); ++i)
            kept += after[i].localIdentifier == saved[i].localIdentifier;
        EXPECT_EQ(kept, keptIdentifiers);
        EXPECT_EQ(library().fetchAssets().at(0).localIdentifier, after.at(0).localIdentifier);
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        EXPECT_EQ(library().fetchAssets().size(), 6u);
        EXPECT_TRUE(fs::exists(folder() / "IMG_0006.JPG"));
    }
}

// An asset added to a library costs what its record costs: the index is neither read nor written again, its
// record goes to the additions beside it, and a start only reads them; once they outgrow their part of the index
// they are folded into it. A library as earlier versions stored it (the index in the XML form, no additions)
// opens as it was and takes new photos.
TEST_F(LibraryIndex, AnAddAppendsItsRecordAndAdditionsThatOutgrowTheirPartAreFoldedIn)
{
    fs::create_directories(folder());
    plist::Array stored;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "IMG_000" + std::to_string(i) + ".JPG";
        writeFile(folder() / name, photosamples::jpeg());
        stored.push_back(libraryindex::recordOf(
            {"S/" + std::to_string(i), MediaType::Image, 1.0e9 + i, std::nullopt, {{ResourceType::Photo, name, {}}}}));
    }
    const fs::path index = folder() / libraryindex::kFileName;
    ASSERT_TRUE(plist::writeFile(index, plist::Dict{{"version", 1}, {"assets", stored}}, plist::Format::Xml));
    ASSERT_EQ(library().fetchAssets().size(), 3u);
    ASSERT_TRUE(library().recoverInterruptedChanges());   // a start
    const plist::Data opened = contentsOf(index);
    EXPECT_EQ(std::string(opened.begin(), opened.begin() + 8), "bplist00");
    EXPECT_EQ(plist::parse(opened).value()["assets"], plist::Value(stored));

    struct stat before {};
    ASSERT_EQ(::stat(index.c_str(), &before), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(library().recoverInterruptedChanges());
    struct stat after {};
    ASSERT_EQ(::stat(index.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the index was written again";
    EXPECT_EQ(contentsOf(index), opened);
    std::vector<std::string> identifiers;
    for (const Asset& asset : library().fetchAssets())
        identifiers.push_back(asset.localIdentifier);
    ASSERT_EQ(identifiers.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(identifiers.begin(), identifiers.begin() + 3),
              (std::vector<std::string>{"S/1", "S/2", "S/3"}));
    EXPECT_EQ(fileNames().back(), "IMG_0006.JPG");

    // Changes of some thousands of records each, then of fewer, until the additions are a record short of outgrowing
    // their part (a change that takes them past it is taken back, as a write cut short leaves them); a start brings
    // the index of sources up to them. The next save takes them past it and folds them in, and the library still
    // answers from its index of sources.
    const fs::path additions = folder() / libraryindex::kAdditionsFileName;
    int number = 6;
    for (int records = 2000; records >= 1; records /= 2) {
        for (;;) {
            const uintmax_t size = fs::file_size(additions);
            plist::Array many;
            for (int i = 0; i < records; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "IMG_%04d.JPG", ++number);
                many.push_back(libraryindex::recordOf({"M/" + std::to_string(number),
                                                       MediaType::Image,
                                                       2.0e9,
                                                       std::nullopt,
                                                       {{ResourceType::Photo, name, {}}}}));
            }
            ASSERT_TRUE(libraryindex::append(folder(), many, number));
            if (libraryindex::additionsOutgrown(folder())) {
                fs::resize_file(additions, size);
                number -= records;
                break;
            }
        }
    }
    ASSERT_TRUE(library().recoverInterruptedChanges());
    ASSERT_FALSE(libraryindex::additionsOutgrown(folder()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_TRUE(fs::exists(folder() / ("IMG_" + std::to_string(number + 1) + ".JPG")));
    auto holds = plist::parse(contentsOf(index));
    ASSERT_TRUE(holds);
    ASSERT_EQ((*holds)["assets"].arrayPtr()->size(), size_t(number + 1));
    EXPECT_EQ((*holds)["assets"].arrayPtr()->at(5)["localIdentifier"].stringOr(""), identifiers[5]);
    EXPECT_FALSE(libraryindex::additionsOutgrown(folder()));
    EXPECT_TRUE(sourceindex::covers(folder()));
    // The records appended by hand have no files: only the seven photos saved are in the library.
    EXPECT_EQ(library().fetchAssets().size(), 7u);

    // Additions another writer took past their part, folding nothing, are folded by the next start.
    ++number;   // the photo saved last
    while (!libraryindex::additionsOutgrown(folder())) {
        plist::Array many;
        for (int i = 0; i < 2000; ++i)
            many.push_back(
                libraryindex::recordOf({"N/" + std::to_string(++number),
                                        MediaType::Image,
                                        2.0e9,
                                        std::nullopt,
                                        {{ResourceType::Photo, libraryindex::fileName(number, "JPG"), {}}}}));
        ASSERT_TRUE(libraryindex::append(folder(), many, number));
    }
    ASSERT_TRUE(library().recoverInterruptedChanges());
    EXPECT_FALSE(libraryindex::additionsOutgrown(folder()));
    EXPECT_TRUE(sourceindex::covers(folder()));
}

// A fold killed after it wrote the index but before it started the additions afresh leaves the records in both: the
// next start folds them again, each asset listed once.
TEST_F(LibraryIndex, AFoldCutShortIsFinishedByTheNextStart)
{
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    const fs::path additions = folder() / libraryindex::kAdditionsFileName;
    const plist::Data unfolded = contentsOf(additions);
    const Result<libraryindex::Contents> contents = libraryindex::read(folder());
    ASSERT_TRUE(contents);
    ASSERT_TRUE(libraryindex::write(folder(), contents->records));
    writeFile(additions, unfolded);

    ASSERT_TRUE(library().recoverInterruptedChanges());
    EXPECT_LT(fs::file_size(additions), unfolded.size());
    EXPECT_EQ(library().fetchAssets().size(), 2u);
}

// A photo taken out of the folder keeps its number, also when the library is read whole: the next photo takes the
// number after it, never its name.
TEST_F(LibraryIndex, APhotoTakenOutKeepsItsNumber)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(fs::remove(folder() / "IMG_0003.JPG"));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0004.JPG"}));
}

// Wherever a write is cut, what was added before stays listed once: a change killed as it appended its line (a
// line cut short, then the next change's line after it), a line of the additions damaged in the middle, and a
// fold killed after it wrote the index but before it started the additions afresh.
TEST_F(LibraryIndex, NothingAddedIsLostOrListedTwiceWhereverAWriteIsCut)
{
    const plist::Data photo = photosamples::jpeg();
    ASSERT_TRUE(savePhoto(photo));
    ASSERT_TRUE(savePhoto(photo));
    const fs::path additions = folder() / libraryindex::kAdditionsFileName;

    // A change whose files are in place is killed as it appends its line: half of it is written.
    std::vector<PreparedAsset> change(1);
    change[0].localIdentifier = "K/0";
    change[0].files.push_back({ResourceType::Photo, "JPG", photo});
    ASSERT_TRUE(killedBeforeItsRecord(
        std::move(change), [&] { std::ofstream(additions, std::ios::app) << "YnBsaXN0MDDUAQIDBAUGBwpYJHZlcnNp"; }));
    const std::vector<Asset> before = library().fetchAssets();
    ASSERT_EQ(before.size(), 2u);

    ASSERT_TRUE(savePhoto(photo));   // finishes the change cut short first, then appends after the cut line
    ASSERT_TRUE(savePhoto(photo));
    std::vector<Asset> assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 5u);
    std::multiset<std::string> listed;
    for (const Asset& asset : assets)
        listed.insert(asset.localIdentifier);
    for (const std::string& identifier : {before[0].localIdentifier, before[1].localIdentifier, std::string("K/0")})
        EXPECT_EQ(listed.count(identifier), 1u) << identifier;

    // A line damaged in the middle of the additions: the others keep their records, its file is listed from the
    // folder and recorded at the next start.
    ASSERT_TRUE(savePhoto(photo));
    ASSERT_TRUE(savePhoto(photo));
    plist::Data lines = contentsOf(additions);
    auto middle = std::find(lines.rbegin() + 1, lines.rend(), '\n');   // the end of the line before the last
    ASSERT_NE(middle, lines.rend());
    *(middle.base() - 10) = '!';
    writeFile(additions, lines);
    {
        LogCapture log;
        assets = library().fetchAssets();
        ASSERT_EQ(assets.size(), 7u);
        const auto said = log.lines();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const std::string& line) {
            return line.find("IMG_0006.JPG") != std::string::npos;
        })) << testing::PrintToString(said);
    }
    EXPECT_EQ(assets.back().resources[0].originalFilename, "IMG_0007.JPG");

    // A start folds everything; killed before it started the additions afresh, it leaves them as they were.
    const plist::Data unfolded = contentsOf(additions);
    ASSERT_TRUE(library().recoverInterruptedChanges());
    writeFile(additions, unfolded);
    std::set<std::string> identifiers, files;
    for (const Asset& asset : library().fetchAssets()) {
        identifiers.insert(asset.localIdentifier);
        files.insert(asset.resources[0].originalFilename);
    }
    EXPECT_EQ(identifiers.size(), 7u);
    EXPECT_EQ(files.size(), 7u);
    // The next start folds them again.
    ASSERT_TRUE(library().recoverInterruptedChanges());
    EXPECT_LT(fs::file_size(additions), unfolded.size());
    ASSERT_TRUE(savePhoto(photo));
    EXPECT_EQ(library().fetchAssets().size(), 8u);
    EXPECT_EQ(fileNames().back(), "IMG_0008.JPG");
}

// Additions too large to be any this library wrote are kept aside as a damaged index is: their files are
// recorded from the folder, and saving goes on after them.
TEST_F(LibraryIndex, AdditionsTooLargeToBeAnyWrittenHereAreSetAsideAndTheirFilesRecorded)
{
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    fs::resize_file(folder() / libraryindex::kAdditionsFileName, libraryindex::kLargestFileBytes + 1);

    ASSERT_TRUE(library().recoverInterruptedChanges());
    const std::vector<std::string> hidden = fileNames(true);
    EXPECT_TRUE(std::any_of(hidden.begin(), hidden.end(), [](const std::string& name) {
        return name.rfind(".library-additions-damaged-", 0) == 0;
    })) << testing::PrintToString(hidden);
    EXPECT_EQ(libraryindex::read(folder()).value().records.size(), 2u);
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_EQ(library().fetchAssets().size(), 3u);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}));
}

// Each file the library writes carries its asset's record: whatever becomes of the additions, where every record
// lives until they are folded (the last line cut in half by a disk fault or a sync tool, the file emptied, filled
// with noise, a folder or a pipe in its place, or lost, with the index or without), each asset is listed and made
// again as it was, with its identifier and source, a live photo with its movie; the next save adds its own asset
// and no other.
TEST_F(LibraryIndex, AssetsKeepWhoTheyAreWhateverBecomesOfTheAdditions)
{
    std::mt19937 random(86);
    plist::Data noise(2000);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    const fs::path additions = folder() / libraryindex::kAdditionsFileName;
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool movieTakenOut = false;
    };
    for (const auto& [name, damage, movieTakenOut] : std::initializer_list<Case>{
             {"its last line cut in half",
              [&] {
                  plist::Data lines = contentsOf(additions);
                  const auto lastStart = std::find(lines.rbegin() + 1, lines.rend(), '\n').base();
                  lines.resize(size_t(lastStart - lines.begin()) + size_t(lines.end() - lastStart) / 2);
                  writeFile(additions, lines);
              }},
             {"emptied", [&] { writeFile(additions, {}); }},
             {"noise", [&] { writeFile(additions, noise); }},
             {"a folder",
              [&] {
                  fs::remove(additions);
                  writeFile(additions / "inside.txt", {'x'});
              }},
             {"a pipe",
              [&] {
                  fs::remove(additions);
                  ASSERT_EQ(::mkfifo(additions.c_str(), 0644), 0);
              }},
             {"lost", [&] { fs::remove(additions); }},
             {"lost with the index",
              [&] {
                  fs::remove(additions);
                  fs::remove(folder() / libraryindex::kFileName);
              }},
             {"lost, and the live photo's movie taken out by hand",
              [&] {
                  fs::remove(additions);
                  fs::remove(folder() / "IMG_0003.MOV");
              },
              true}}) {
        SCOPED_TRACE(name);
        fs::remove_all(folder());
        for (int n = 1; n <= 5; ++n)
            ASSERT_TRUE(library().performChangesAndWait([n] {
                auto request = AssetCreationRequest::creationRequestForAsset();
                request->setSource("photo " + std::to_string(n));
                request->addResourceWithType(ResourceType::Photo,
                                             photosamples::jpeg("2024:02:0" + std::to_string(n) + " 10:00:00"));
                if (n == 3)
                    request->addResourceWithType(ResourceType::PairedVideo, photosamples::movie());
            }));
        const std::vector<std::string> saved = identities(library().fetchAssets());
        ASSERT_EQ(saved.size(), 5u);
        ASSERT_TRUE(
            libraryindex::read(folder()).value().records.size() == 5u
            && plist::parse(contentsOf(folder() / libraryindex::kFileName)).value()["assets"].arrayPtr()->empty())
            << "every record is in the additions";

        std::vector<std::string> kept = saved;
        if (movieTakenOut)
            kept[2].erase(kept[2].find(" IMG_0003.MOV"), std::string(" IMG_0003.MOV").size());

        ASSERT_NO_FATAL_FAILURE(damage());
        EXPECT_EQ(identities(library().fetchAssets()), kept) << "listed before a start mends the index";
        ASSERT_TRUE(library().recoverInterruptedChanges());
        EXPECT_EQ(identities(library().fetchAssets()), kept);
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        const std::vector<Asset> next = library().fetchAssets();
        ASSERT_EQ(next.size(), 6u);
        EXPECT_EQ(next.back().resources.at(0).originalFilename, "IMG_0006.JPG");
        const std::vector<std::string> nextSeen = identities(next);
        EXPECT_EQ(std::vector<std::string>(nextSeen.begin(), nextSeen.begin() + 5), kept);
    }
}

// Whatever stands in place of a file the library keeps is set aside or passed over, said once, and every save goes
// on, the earlier assets still listed as they were: a folder in place of the change journal; the additions a link
// to a person's file, which is neither read as additions nor touched; a highest number noted that leaves none above
// it; a file named with the last number, put in by hand.
TEST_F(LibraryIndex, NothingStoredInTheFolderStopsItsSavesForGood)
{
    const fs::path outside = home() / "notes.txt";
    const plist::Data notes{'d', 'a', 'y', ' ', '2'};
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::vector<std::string> files;
        const char* told;
    };
    const std::vector<std::string> saved{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG",
                                         "IMG_0005.JPG"};
    for (const auto& [name, damage, files, told] : std::initializer_list<Case>{
             {"the journal a folder", [&] { writeFile(folder() / ".library-change.plist" / "inside.txt", notes); },
              saved, ".library-change.plist is damaged"},
             {"the additions a link to a person's file",
              [&] {
                  writeFile(outside, notes);
                  fs::remove(folder() / libraryindex::kAdditionsFileName);
                  fs::create_symlink(outside, folder() / libraryindex::kAdditionsFileName);
              },
              saved, ".library-additions is damaged"},
             {"the last number noted",
              [&] {
                  const plist::Data line =
                      plist::serialize(
                          plist::Dict{{"highestNumber", libraryindex::kLargestFileNumber}, {"assets", plist::Array{}}},
                          plist::Format::Binary)
                          .value();
                  std::ofstream(folder() / libraryindex::kAdditionsFileName, std::ios::app)
                      << base64::encode(line) << "\n";
                  libraryindex::markFolderSeen(folder());
              },
              saved, nullptr},
             {"a file named with the last number",
              [&] { writeFile(folder() / "IMG_999999999.JPG", photosamples::jpeg()); },
              {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG", "IMG_0005.JPG", "IMG_999999999.JPG"},
              "no file number left"}}) {
        SCOPED_TRACE(name);
        fs::remove_all(folder());
        fs::remove(outside);
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        const std::vector<std::string> before = identities(library().fetchAssets());
        damage();

        LogCapture log;
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(library().recoverInterruptedChanges());
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        EXPECT_EQ(fileNames(), files);
        const std::vector<std::string> after = identities(library().fetchAssets());
        ASSERT_EQ(after.size(), files.size());
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 2), before);
        if (told) {
            EXPECT_EQ(log.linesHolding(told), 1u) << testing::PrintToString(log.lines());
        }
        if (fs::exists(outside)) {
            EXPECT_EQ(contentsOf(outside), notes);
        }
    }
}

// A process killed after it wrote the index but before it removed the journal leaves a journal naming assets the
// index lists already: they stay listed once.
TEST_F(LibraryIndex, AJournalNamingAnAssetTheIndexListsAddsItOnce)
{
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    auto stored = libraryindex::read(folder());
    ASSERT_TRUE(stored);
    ASSERT_TRUE(plist::writeFile(folder() / ".library-change.plist", plist::Value(plist::Array{stored->records.back()}),
                                 plist::Format::Xml));

    ASSERT_TRUE(library().recoverInterruptedChanges());
    auto assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_NE(assets[0].localIdentifier, assets[1].localIdentifier);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_FALSE(fs::exists(folder() / ".library-change.plist"));
}

// A journal names only files as the library names them: one that names any other file (damaged, or crafted) is
// none of its changes, and the files it names are neither taken in nor removed. Nor is a file named as the library
// and a camera name them that the change did not write: a camera's photo copied in by hand, or a copy of another
// asset's file with its attributes, stays and is listed. (A file the change wrote whose partner never came is taken
// back: AChangeWhoseProcessWasKilledIsFinishedAtTheNextStart.)
TEST_F(LibraryIndex, AJournalTakesInOrRemovesOnlyFilesTheLibraryNames)
{
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    const plist::Data notes{'d', 'a', 'y', ' ', '1'};
    writeFile(folder() / "holiday-notes.txt", notes);
    writeFile(folder() / "IMG_0001 copy.JPG", photosamples::jpeg());
    writeFile(folder() / "beach.jpg", photosamples::jpeg());
    const plist::Data camera = photosamples::jpeg("2024:05:06 07:08:09");
    writeFile(folder() / "IMG_0030.JPG", camera);   // a camera's, put in by hand beside the library's
    // A copy of the library's own file, its attributes kept (as `cp -a` keeps them).
    fs::copy_file(folder() / "IMG_0001.JPG", folder() / "IMG_0031.JPG");
    std::vector<char> tag(4096);
    const ssize_t tagSize =
        ::getxattr((folder() / "IMG_0001.JPG").c_str(), assetfiletag::kAttributeName, tag.data(), tag.size());
    ASSERT_GT(tagSize, 0);
    ASSERT_EQ(
        ::setxattr((folder() / "IMG_0031.JPG").c_str(), assetfiletag::kAttributeName, tag.data(), size_t(tagSize), 0),
        0);
    auto cutShort = [](const char* identifier, std::vector<std::string> files) {
        Asset asset{identifier, MediaType::Image, 1.0e9, std::nullopt, {}};
        for (const std::string& file : files)
            asset.resources.push_back(
                {asset.resources.empty() ? ResourceType::Photo : ResourceType::PairedVideo, file, {}});
        return libraryindex::recordOf(asset);
    };
    ASSERT_TRUE(plist::writeFile(folder() / ".library-change.plist",
                                 plist::Value(plist::Array{
                                     cutShort("X/1", {"holiday-notes.txt", "holiday-notes.MOV"}),
                                     cutShort("X/2", {"IMG_0001 copy.JPG", "IMG_0001 copy.MOV"}),
                                     cutShort("X/3", {"beach.jpg"}),
                                     cutShort("X/4", {"IMG_0030.JPG", "IMG_0030.MOV"}),
                                     cutShort("X/5", {"IMG_0031.JPG", "IMG_0031.MOV"}),
                                 }),
                                 plist::Format::Xml));

    ASSERT_TRUE(library().recoverInterruptedChanges());
    EXPECT_EQ(contentsOf(folder() / "holiday-notes.txt"), notes);
    EXPECT_EQ(contentsOf(folder() / "IMG_0001 copy.JPG"), photosamples::jpeg());
    EXPECT_EQ(contentsOf(folder() / "IMG_0030.JPG"), camera);
    EXPECT_EQ(fileNames(),
              (std::vector<std::string>{"IMG_0001 copy.JPG", "IMG_0001.JPG", "IMG_0030.JPG", "IMG_0031.JPG",
                                        "beach.jpg", "holiday-notes.txt"}));
    std::vector<std::string> listed;
    for (const Asset& asset : library().fetchAssets())
        listed.push_back(asset.resources.at(0).originalFilename);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"IMG_0001.JPG", "IMG_0030.JPG", "IMG_0031.JPG"}));
    EXPECT_FALSE(fs::exists(folder() / ".library-change.plist"));
}

// A photo renamed by hand in the library's folder (to a higher number, in lower case, into the name another photo had
// before it too was renamed) is learnt at the next start: the index names its new file, so that the photo stays itself
// once its file has lost its own record, as a copy made without attributes loses it.
TEST_F(LibraryIndex, APhotoRenamedByHandIsTheFileTheIndexNamesAfterTheNextStart)
{
    using Renames = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Renames renames;
    };
    const Case cases[] = {
        {"to a higher number", {{"IMG_0002.JPG", "IMG_0099.JPG"}}},
        {"in lower case", {{"IMG_0002.JPG", "img_0002.jpg"}}},
        {"into the name of another renamed photo",
         {{"IMG_0001.JPG", "IMG_0097.JPG"}, {"IMG_0003.JPG", "IMG_0001.JPG"}}},
    };
    // Each asset's identifier with the name of its file, as listed, and as the index records it.
    const auto listed = [] {
        std::map<std::string, std::string> files;
        for (const Asset& asset : library().fetchAssets())
            files[asset.localIdentifier] = asset.resources.at(0).originalFilename;
        return files;
    };
    const auto indexed = [] {
        std::map<std::string, std::string> files;
        const Result<libraryindex::Contents> contents = libraryindex::read(folder());
        EXPECT_TRUE(contents.ok());
        const plist::Array records = contents ? contents->records : plist::Array{};
        for (const plist::Value& record : records) {
            const plist::Array* resources = record["resources"].arrayPtr();
            files[record["localIdentifier"].stringOr("")] =
                resources && !resources->empty() ? resources->front()["file"].stringOr("") : "";
        }
        return files;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        for (int day = 1; day <= 3; ++day)
            ASSERT_TRUE(savePhoto(photosamples::jpeg("2024:01:0" + std::to_string(day) + " 10:00:00")));
        std::map<std::string, std::string> expected = listed();
        ASSERT_EQ(expected.size(), 3u);
        for (const auto& [from, to] : c.renames) {
            fs::rename(folder() / from, folder() / to);
            for (auto& [identifier, file] : expected)
                if (file == from) {
                    file = to;
                    break;
                }
        }

        ASSERT_TRUE(library().recoverInterruptedChanges());
        EXPECT_EQ(indexed(), expected);
        forgetTheFilesOwnRecords(folder());
        EXPECT_EQ(listed(), expected);
    }
}

// A copy of a library photo under a second name, its attributes kept (`cp -a`), is a photo of its own beside the
// asset, never the asset a second time: the asset keeps its files, identifier and source, and is held; the copy is
// listed once, a live photo as the original is, with an identifier of its own and no source. Recorded, the copy
// carries its own asset's record from then on, so that it stays that photo renamed, and once the asset's files are
// taken out (the person's to tidy: the next save gives the asset again). A second name of the same files (a hard link)
// is listed so too, and nothing is written through it. A copy whose original went before the library looked is the
// asset renamed.
TEST_F(LibraryIndex, ACopyOfALibraryPhotoIsAPhotoOfItsOwnNeverTheAssetTwice)
{
    const auto saveLivePhoto = [] {
        ASSERT_TRUE(library().performChangesAndWait([] {
            auto request = AssetCreationRequest::creationRequestForAsset();
            request->setSource("photo 1");
            request->addResourceWithType(ResourceType::Photo, photosamples::jpeg());
            request->addResourceWithType(ResourceType::PairedVideo, photosamples::movie());
        }));
    };
    // `command` ("cp -a", "ln", "mv") on the live photo's pair of files, by their numbers.
    const auto onPair = [](const std::string& command, int from, int to) {
        for (const char* extension : {"JPG", "MOV"}) {
            const fs::path source = folder() / libraryindex::fileName(from, extension);
            const fs::path target = folder() / libraryindex::fileName(to, extension);
            ASSERT_EQ(std::system((command + " '" + source.string() + "' '" + target.string() + "'").c_str()), 0);
        }
    };
    const auto recordOf = [](int number) {
        const std::optional<Asset> tagged = assetfiletag::assetOfFile(folder(), libraryindex::fileName(number, "JPG"));
        return tagged ? tagged->localIdentifier : std::string();
    };
    struct Listing {
        std::vector<std::string> original, copy;   // identities, none when not listed
    };
    const auto listing = [](const std::string& original) {
        Listing listed;
        for (const Asset& asset : library().fetchAssets())
            (asset.localIdentifier == original ? listed.original : listed.copy).push_back(identities({asset}).at(0));
        return listed;
    };
    struct Case {
        const char* what;
        const char* command;
        bool recordOfItsOwn;   // the copy carries its own asset's record once recorded
    };
    for (const Case& c : {Case{"copied with its attributes", "cp -a", true}, Case{"linked", "ln", false}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        ASSERT_NO_FATAL_FAILURE(saveLivePhoto());
        const Asset original = library().fetchAssets().at(0);
        ASSERT_NO_FATAL_FAILURE(onPair(c.command, 1, 50));

        std::string copy;
        for (const bool recorded : {false, true}) {
            SCOPED_TRACE(recorded ? "recorded" : "listed before the next writer records it");
            if (recorded) {
                ASSERT_TRUE(library().recoverInterruptedChanges());
            }
            const Listing listed = listing(original.localIdentifier);
            EXPECT_EQ(listed.original, identities({original}));
            ASSERT_EQ(listed.copy.size(), 1u);
            EXPECT_NE(listed.copy[0].find(" from '': IMG_0050.JPG IMG_0050.MOV at "), std::string::npos)
                << listed.copy[0];
            EXPECT_TRUE(library().holdsAssetMadeFrom("photo 1"));
            EXPECT_TRUE(library().holdsAsset(original.localIdentifier));
            copy = listed.copy[0].substr(0, listed.copy[0].find(' '));
        }
        EXPECT_EQ(listing(original.localIdentifier).copy.at(0).substr(0, copy.size()), copy) << "kept once recorded";
        EXPECT_EQ(recordOf(1), original.localIdentifier);
        EXPECT_EQ(recordOf(50), c.recordOfItsOwn ? copy : original.localIdentifier);
        if (!c.recordOfItsOwn)
            continue;
        ASSERT_NO_FATAL_FAILURE(onPair("mv", 50, 51));
        EXPECT_EQ(listing(original.localIdentifier).copy.at(0).substr(0, copy.size()), copy) << "renamed";
        ASSERT_TRUE(fs::remove(folder() / "IMG_0001.JPG") && fs::remove(folder() / "IMG_0001.MOV"));
        EXPECT_FALSE(library().holdsAssetMadeFrom("photo 1"));
        const Listing left = listing(original.localIdentifier);
        EXPECT_TRUE(left.original.empty());
        EXPECT_EQ(left.copy.size(), 1u);
    }

    SCOPED_TRACE("copied, and the original taken out before the library looked");
    fs::remove_all(folder());
    ASSERT_NO_FATAL_FAILURE(saveLivePhoto());
    const Asset original = library().fetchAssets().at(0);
    ASSERT_NO_FATAL_FAILURE(onPair("cp -a", 1, 50));
    ASSERT_TRUE(fs::remove(folder() / "IMG_0001.JPG") && fs::remove(folder() / "IMG_0001.MOV"));
    EXPECT_TRUE(library().holdsAssetMadeFrom("photo 1"));
    const Listing listed = listing(original.localIdentifier);
    ASSERT_EQ(listed.original.size(), 1u);
    EXPECT_NE(listed.original[0].find(" from 'photo 1': IMG_0050.JPG IMG_0050.MOV at "), std::string::npos)
        << listed.original[0];
    EXPECT_TRUE(listed.copy.empty());
}

// The journal and the lock are the library's own files: a link in the place of either is not followed, so that a file
// elsewhere is never read as a change of the library's (whose files it would remove) nor made as its lock.
TEST_F(LibraryIndex, NeitherTheJournalNorTheLockIsOpenedThroughALink)
{
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    writeFile(folder() / "IMG_0002.JPG", photosamples::jpeg());
    const fs::path elsewhere = home() / "elsewhere";
    Asset cutShort{"X/2", MediaType::Image, 1.0e9, std::nullopt, {}};
    cutShort.resources = {{ResourceType::Photo, "IMG_0002.JPG", {}}, {ResourceType::PairedVideo, "IMG_0002.MOV", {}}};
    fs::create_directories(elsewhere);
    ASSERT_TRUE(plist::writeFile(elsewhere / "change.plist",
                                 plist::Value(plist::Array{libraryindex::recordOf(cutShort)}), plist::Format::Xml));
    fs::create_symlink(elsewhere / "change.plist", folder() / ".library-change.plist");

    ASSERT_TRUE(library().recoverInterruptedChanges());
    EXPECT_EQ(contentsOf(folder() / "IMG_0002.JPG"), photosamples::jpeg());
    EXPECT_EQ(library().fetchAssets().size(), 2u);
    EXPECT_TRUE(fs::exists(elsewhere / "change.plist"));
}

// A link (to nothing, or to a person's file) or a folder in the lock's place is none of the library's: it is set aside
// as a damaged index is, and the library takes a lock of its own and saves, start after start; nothing elsewhere is
// made or touched.
TEST_F(LibraryIndex, ALinkOrAFolderInTheLocksPlaceIsSetAsideAndTheLibraryGoesOn)
{
    const fs::path elsewhere = home() / "elsewhere";
    writeFile(elsewhere / "notes.txt", {'n', 'o', 't', 'e', 's'});
    const fs::path lock = folder() / ".library.lock";
    struct Case {
        const char* name;
        std::function<void()> put;
    };
    for (const Case& c : {Case{"a link to nothing", [&] { fs::create_symlink(elsewhere / "lock", lock); }},
                          Case{"a link to a person's file", [&] { fs::create_symlink(elsewhere / "notes.txt", lock); }},
                          Case{"a folder", [&] { fs::create_directories(lock / "inside"); }}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        fs::remove(lock);
        c.put();
        LogCapture log;

        ASSERT_TRUE(library().recoverInterruptedChanges());
        Result<void> saved = savePhoto(photosamples::jpeg());
        ASSERT_TRUE(saved) << saved.error().message;
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        EXPECT_EQ(library().fetchAssets().size(), 3u);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(lock.string() + ".set-aside")));
        EXPECT_EQ(log.linesHolding(lock.string() + " was "), 1u) << testing::PrintToString(log.lines());
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "lock")));
        EXPECT_EQ(contentsOf(elsewhere / "notes.txt"), (plist::Data{'n', 'o', 't', 'e', 's'}));
    }
}

// A snapshot of the library made with hard links (cp -al) shares the additions: the library never appends to a file
// with a second name, which would grow the snapshot's too, whether the link was made before the save or just before its
// append. It reads the changes the file holds, sets it aside, writes the index whole and goes on; the snapshot keeps
// what it held, and every photo saved is listed once.
TEST_F(LibraryIndex, AdditionsWithASecondNameNeverGrowTheOther)
{
    const fs::path additions = folder() / libraryindex::kAdditionsFileName;
    const fs::path snapshot = home() / "snapshot-additions";
    for (const bool justBeforeTheAppend : {false, true}) {
        SCOPED_TRACE(justBeforeTheAppend ? "linked just before the append" : "linked before the save");
        fs::remove_all(folder());
        fs::remove(snapshot);
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        plist::Data before;
        const auto link = [&] {
            fs::create_hard_link(additions, snapshot);
            before = contentsOf(snapshot);
        };
        if (justBeforeTheAppend) {
            // The index's turn comes once the change's files are in place, right before its record is appended.
            library().setWriteCheckForTesting([&](const fs::path& destination) -> Result<void> {
                if (destination.filename() == libraryindex::kFileName && !fs::exists(snapshot))
                    link();
                return {};
            });
        } else {
            link();
        }

        size_t saved = 2;
        saved += bool(savePhoto(photosamples::jpeg()));
        library().setWriteCheckForTesting({});
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(library().recoverInterruptedChanges());
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ++saved;
        EXPECT_TRUE(contentsOf(snapshot) == before) << "the snapshot's additions changed";
        EXPECT_EQ(fs::hard_link_count(additions), 1u);
        std::vector<std::string> listed;
        for (const Asset& asset : library().fetchAssets())
            listed.push_back(asset.resources.at(0).originalFilename);
        EXPECT_EQ(listed.size(), saved);
        EXPECT_EQ(listed, fileNames());
    }
}

// The highest number the additions' last line notes is taken without reading the index only when a name can carry
// the number after it; any other is no line this library wrote, and the index is read whole.
TEST_F(LibraryIndex, AHighestNumberNoNameCanFollowIsNotTaken)
{
    for (const int64_t hostile : {int64_t(INT32_MAX), INT64_MAX, int64_t(-5), int64_t(1'000'000'000)}) {
        SCOPED_TRACE(hostile);
        fs::remove_all(folder());
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        const plist::Data line =
            plist::serialize(plist::Dict{{"highestNumber", hostile}, {"assets", plist::Array{}}}, plist::Format::Binary)
                .value();
        std::ofstream(folder() / libraryindex::kAdditionsFileName, std::ios::app) << base64::encode(line) << "\n";
        libraryindex::markFolderSeen(folder());

        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        EXPECT_EQ(fileNames(),
                  (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG"}));
        EXPECT_EQ(library().fetchAssets().size(), 4u);
    }
}

// The last number a name can carry is taken like any other; with none left above the highest in use, the lowest
// numbers that neither a file nor a record takes (a file taken out keeps its number) serve, as the store's runs fall
// back, change after change, and the person is told once.
TEST_F(LibraryIndex, NumbersUsedUpAboveFallBackToTheLowestFree)
{
    writeFile(folder() / "IMG_999999998.JPG", photosamples::jpeg());
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_TRUE(fs::exists(folder() / "IMG_999999999.JPG"));
    LogCapture log;
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(fs::remove(folder() / "IMG_0001.JPG"));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(library().recoverInterruptedChanges());
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_EQ(fileNames(),
              (std::vector<std::string>{"IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG", "IMG_999999998.JPG",
                                        "IMG_999999999.JPG"}));
    EXPECT_EQ(library().fetchAssets().size(), 5u);
    EXPECT_EQ(log.linesHolding("no file number left"), 1u) << testing::PrintToString(log.lines());
}

// A change of several photos that reaches the last number a name can carry takes it for one photo and falls back to
// the lowest free number for the next: the change is saved whole, none of its photos refused.
TEST_F(LibraryIndex, AChangeReachingTheLastNumberFallsBackForItsNextPhoto)
{
    writeFile(folder() / "IMG_999999998.JPG", photosamples::jpeg());
    ASSERT_TRUE(library().performChangesAndWait([] {
        for (int i = 0; i < 2; ++i)
            AssetCreationRequest::creationRequestForAsset()->addResourceWithType(ResourceType::Photo,
                                                                                 photosamples::jpeg());
    }));
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_999999998.JPG", "IMG_999999999.JPG"}));
    EXPECT_EQ(library().fetchAssets().size(), 3u);
}

// A change that fell back to a low number leaves the highest in use where it was: the next change, which takes the
// highest from the additions without reading the index, falls back as well, past the numbers used above the gap
// (more of them than the names a change passes over when taken by hand), rather than counting on from the low one.
TEST_F(LibraryIndex, AChangeAfterAFallBackFallsBackAsWell)
{
    for (int number = 2; number <= 102; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", number);
        writeFile(folder() / name, photosamples::jpeg());
    }
    writeFile(folder() / "IMG_999999999.JPG", photosamples::jpeg());
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_TRUE(fs::exists(folder() / "IMG_0001.JPG"));
    Result<void> second = savePhoto(photosamples::jpeg());
    ASSERT_TRUE(second) << second.error().message;
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_TRUE(fs::exists(folder() / "IMG_0103.JPG"));
    EXPECT_TRUE(fs::exists(folder() / "IMG_0104.JPG"));
    EXPECT_EQ(library().fetchAssets().size(), 105u);
}

// The index or its additions turned into a folder cannot be written over: it is moved aside, as any damaged
// index is kept aside, and saving goes on.
TEST_F(LibraryIndex, AnIndexOrAdditionsThatAreAFolderAreMovedAside)
{
    for (const char* name : {libraryindex::kFileName, libraryindex::kAdditionsFileName}) {
        SCOPED_TRACE(name);
        fs::remove_all(folder());
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        fs::remove(folder() / name);
        writeFile(folder() / name / "inside.txt", {'x'});

        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(library().recoverInterruptedChanges());
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        EXPECT_EQ(fileNames(),
                  (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG"}));
        EXPECT_EQ(library().fetchAssets().size(), 4u);
        EXPECT_TRUE(fs::is_regular_file(folder() / name));
        size_t keptAside = 0;
        for (const std::string& file : fileNames(true))
            keptAside += file.find("-damaged-") != std::string::npos && fs::exists(folder() / file / "inside.txt");
        EXPECT_EQ(keptAside, 1u);
    }
}

// A file put into the folder or taken out of it by hand right after a save, within the same tick of the file
// system's clock, is seen by the next save, which reads the index whole and records the file put in.
TEST_F(LibraryIndex, AFileChangedByHandRightAfterASaveIsSeenByTheNextSave)
{
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        ASSERT_TRUE(libraryindex::highestNumberIfUnchanged(folder()));
        char byHand[32];
        std::snprintf(byHand, sizeof byHand, "IMG_%04d.JPG", 3 * round + 2);
        writeFile(folder() / byHand, photosamples::jpeg());
        EXPECT_FALSE(libraryindex::highestNumberIfUnchanged(folder())) << "the file put in goes unseen";

        ASSERT_TRUE(savePhoto(photosamples::jpeg()));
        std::set<std::string> recorded;
        const plist::Array records = libraryindex::read(folder()).value().records;
        for (const plist::Value& record : records)
            recorded.insert(record["resources"].arrayPtr()->at(0)["file"].stringOr(""));
        EXPECT_TRUE(recorded.count(byHand)) << byHand;
        ASSERT_TRUE(fs::remove(folder() / byHand));
        EXPECT_FALSE(libraryindex::highestNumberIfUnchanged(folder())) << "the file taken out goes unseen";
    }
    EXPECT_EQ(library().fetchAssets().size(), 20u);

    // A folder dated ahead of the clock by hand is never seen unchanged: each save reads the index whole, and saves.
    fs::last_write_time(folder(), fs::file_time_type::clock::now() + std::chrono::hours(1));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_EQ(library().fetchAssets().size(), 22u);
}

// Each kind of record that cannot be read is told once, with its count, however often the library is read.
TEST_F(LibraryIndex, RecordsThatCannotBeReadAreLeftOutOfFetchesButKept)
{
    auto record = [](const char* identifier, const char* mediaType, const char* file) {
        return plist::Dict{{"localIdentifier", identifier},
                           {"mediaType", mediaType},
                           {"creationDate", 1.0e9},
                           {"resources", plist::Array{plist::Dict{{"type", "photo"}, {"file", file}}}}};
    };
    plist::Dict sourceNoText = record("F/L0/001", "image", "IMG_0003.JPG");
    sourceNoText["source"] = 7;
    plist::Array records{
        record("A/L0/001", "image", "IMG_0001.JPG"),
        record("B/L0/001", "image", "../../outside.jpg"),
        record("C/L0/001", "image", "/etc/passwd"),
        record("D/L0/001", "hologram", "IMG_0002.JPG"),
        plist::Dict{{"localIdentifier", "E/L0/001"}, {"mediaType", "image"}},
        "not a record",
        sourceNoText,
    };
    writeFile(folder() / "IMG_0001.JPG", photosamples::jpeg());
    ASSERT_TRUE(libraryindex::write(folder(), records));

    LogCapture log;
    auto assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].localIdentifier, "A/L0/001");
    EXPECT_EQ(assets[0].resources[0].fileURL, folder() / "IMG_0001.JPG");
    ASSERT_TRUE(library().recoverInterruptedChanges());
    library().fetchAssets();
    std::vector<std::string> told;
    for (const std::string& line : log.lines())
        if (line.find("skipped") != std::string::npos)
            told.push_back(line.substr(line.find(".library.plist: ") + std::string(".library.plist: ").size()));
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told,
              (std::vector<std::string>{
                  "1 record is skipped: it has no creation date", "1 record is skipped: it has no identifier",
                  "1 record is skipped: its media type is unknown", "1 record is skipped: its source is not a text",
                  "2 records are skipped: a file name is not a plain name in the "
                  "library's folder"}));

    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    auto stored = libraryindex::read(folder());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->records.size(), records.size() + 1);
    EXPECT_TRUE(std::equal(records.begin(), records.end(), stored->records.begin()));
    EXPECT_EQ(library().fetchAssets().size(), 2u);
    EXPECT_TRUE(fs::exists(folder() / "IMG_0004.JPG")) << "the numbers the kept records name stay taken";
}

TEST_F(LibraryIndex, AnIndexThatCannotBeReadFailsTheSaveAndIsLeftAsItWas)
{
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    // The index becomes a file no open gets through (a socket someone bound there: neither damage the library could
    // set aside, like a link or a pipe, nor a file), the records kept beside it.
    const fs::path index = folder() / libraryindex::kFileName;
    const fs::path kept = home() / "index.plist";
    fs::rename(index, kept);
    const plist::Data records = contentsOf(kept);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(index.string().size(), sizeof address.sun_path);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", index.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    auto saved = savePhoto(photosamples::jpeg());
    ::close(listener);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, DataUnavailable);
    EXPECT_TRUE(fs::is_socket(index));
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));

    fs::remove(index);
    fs::rename(kept, index);
    EXPECT_EQ(contentsOf(index), records);
    EXPECT_EQ(library().fetchAssets().size(), 2u);
}

TEST_F(LibraryIndex, AChangeWhoseProcessWasKilledIsFinishedAtTheNextStart)
{
    const plist::Data photo = photosamples::jpeg();
    ASSERT_TRUE(savePhoto(photo));
    // Another process puts two assets in place and is killed as it is about to write the index.
    std::vector<PreparedAsset> change(2);
    for (int i = 0; i < 2; ++i) {
        change[size_t(i)].localIdentifier = "K/" + std::to_string(i);
        change[size_t(i)].creationDate = 1.0e9 + i;
        change[size_t(i)].files.push_back({ResourceType::Photo, "JPG", photo});
    }
    ASSERT_TRUE(killedBeforeItsRecord(std::move(change)));
    writeFile(folder() / ("." + std::string(libraryindex::kFileName) + ".tmp-k1ll3d"), {'<', 'p'});
    EXPECT_EQ(library().fetchAssets().size(), 1u);

    ASSERT_TRUE(library().recoverInterruptedChanges());
    std::vector<std::string> names;
    for (const Asset& asset : library().fetchAssets())
        names.push_back(asset.resources[0].originalFilename);
    EXPECT_EQ(names, (std::vector<std::string>{"IMG_0002.JPG", "IMG_0003.JPG", "IMG_0001.JPG"}));
    EXPECT_EQ(fileNames(true),
              (std::vector<std::string>{".library-additions", ".library-sources", ".library.lock", ".library.plist",
                                        "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}));
    ASSERT_TRUE(library().recoverInterruptedChanges());   // once only
    EXPECT_EQ(library().fetchAssets().size(), 3u);

    // A change cut short whose asset lost a file is taken back whole instead.
    std::vector<PreparedAsset> cutShort(1);
    cutShort[0].localIdentifier = "L/0";
    cutShort[0].files.push_back({ResourceType::Photo, "JPG", photo});
    cutShort[0].files.push_back({ResourceType::PairedVideo, "MOV", photosamples::movie()});
    ASSERT_TRUE(killedBeforeItsRecord(std::move(cutShort)));
    ASSERT_TRUE(fs::remove(folder() / "IMG_0004.MOV"));
    ASSERT_TRUE(savePhoto(photo));   // the next change finishes it first
    const std::vector<Asset> assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 4u);
    for (const Asset& asset : assets) {
        EXPECT_NE(asset.localIdentifier, "L/0");
        ASSERT_EQ(asset.resources.size(), 1u);
        EXPECT_TRUE(fs::exists(asset.resources[0].fileURL));
    }
    EXPECT_EQ(fileNames().size(), 4u);
}

// A process may be killed right after any file is put in place: the journal must already name it, so that the
// next writer adopts or removes it instead of leaving it in the folder outside the index.
TEST_F(LibraryIndex, TheJournalNamesEachFileBeforeItIsPutInPlace)
{
    writeFile(folder() / "IMG_0002.JPG", photosamples::jpeg());   // copied in by the user: its number passed over
    std::vector<PreparedAsset> change(2);
    change[0].localIdentifier = "J/0";
    change[0].files.push_back({ResourceType::Photo, "JPG", photosamples::jpeg()});
    change[1].localIdentifier = "J/1";
    change[1].files.push_back({ResourceType::Photo, "JPG", photosamples::jpeg()});
    change[1].files.push_back({ResourceType::PairedVideo, "MOV", photosamples::movie()});
    std::vector<std::string> placed, unnamed;
    auto added = LibraryFolder(folder()).add(std::move(change), [&](const fs::path& destination) -> Result<void> {
        if (destination.filename() == libraryindex::kFileName)
            return {};
        const plist::Data journal = files::readFile(folder() / ".library-change.plist", kTestFileBytes).valueOr({});
        placed.push_back(destination.filename().string());
        if (std::string(journal.begin(), journal.end()).find(placed.back()) == std::string::npos)
            unnamed.push_back(placed.back());
        return {};
    });
    ASSERT_TRUE(added);
    EXPECT_EQ(placed, (std::vector<std::string>{"IMG_0003.JPG", "IMG_0004.JPG", "IMG_0004.MOV"}));
    EXPECT_TRUE(unnamed.empty()) << "not in the journal when put in place: " << testing::PrintToString(unnamed);
    EXPECT_EQ(library().fetchAssets().size(), 3u);   // the user's file is listed as well
    EXPECT_FALSE(fs::exists(folder() / ".library-change.plist"));
}

TEST_F(LibraryIndex, ProcessesSavingAtOnceKeepEveryRecord)
{
    constexpr int processes = 3;
    constexpr int savesEach = 12;
    const plist::Data photo = photosamples::jpeg();
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No run loop or queue here: the folder is written directly, as another process writes it.
            alarm(unsigned(hangLimit));
            close(go[1]);
            char start;
            if (read(go[0], &start, 1) < 0)
                _exit(100);
            int failures = 0;
            for (int i = 0; i < savesEach; ++i) {
                PreparedAsset asset;
                asset.localIdentifier = "P" + std::to_string(p) + "/" + std::to_string(i);
                asset.creationDate = 1.0e9 + i;
                asset.files.push_back({ResourceType::Photo, "JPG", photo});
                std::vector<PreparedAsset> change;
                change.push_back(std::move(asset));
                if (!LibraryFolder(folder()).add(std::move(change)))
                    ++failures;
            }
            _exit(failures);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);   // every child starts now
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const std::vector<Asset> assets = library().fetchAssets();
    EXPECT_EQ(assets.size(), size_t(processes * savesEach));
    std::set<std::string> identifiers, files;
    for (const auto& asset : assets) {
        identifiers.insert(asset.localIdentifier);
        files.insert(asset.resources.at(0).originalFilename);
    }
    EXPECT_EQ(identifiers.size(), size_t(processes * savesEach));
    EXPECT_EQ(files.size(), size_t(processes * savesEach));
}

}
