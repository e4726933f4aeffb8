// Erasing photos from the store, cut short by a kill at each of its steps, as Done and the review's Delete erase them:
// what the person erased stays erased, what comes back is whole, and saving again gives the library nothing twice.

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Capture/Shooting/PhotoAutoSaver.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/zentrix_core/PhotoManager/TestDng.h"
#include "tests/zentrix_core/PhotoManager/TestLiveMovie.h"

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace photoerasetests {

namespace {

namespace fs = std::filesystem;

// The files of each photo folder below `root` ("0001/0002" → file name → bytes); hidden entries are told apart.
struct StoreFiles {
    std::map<std::string, std::map<std::string, plist::Data>> photos;
    std::vector<std::string> hidden;   // what an erase left under a hidden name, anywhere in the store
};

StoreFiles storeFiles(const fs::path& root)
{
    StoreFiles found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = it->path().lexically_relative(root);
        if (it->path().filename().string().starts_with('.')) {
            found.hidden.push_back(relative.string());
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && std::distance(relative.begin(), relative.end()) == 3) {
            found.photos[relative.parent_path().string()][relative.filename().string()] =
                files::readFile(it->path(), kTestFileBytes).value();
        }
    }
    return found;
}

// Copies the tree at `from` to `to`, a file with two names keeping them as one file, as the store writes a RAW photo.
void copyTree(const fs::path& from, const fs::path& to)
{
    std::map<ino_t, fs::path> copied;
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / entry.path().lexically_relative(from);
        if (entry.is_directory()) {
            fs::create_directory(target);
            continue;
        }
        struct stat status;
        ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
        if (auto first = copied.find(status.st_ino); first != copied.end())
            fs::create_hard_link(first->second, target);
        else
            fs::copy_file(entry.path(), target);
        copied.emplace(status.st_ino, target);
    }
}

class PhotoEraseTest : public TempHome {
protected:
    fs::path pristine() const { return home() / "pristine"; }
    fs::path root() const { return home() / "photos"; }
    static size_t libraryCount() { return photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size(); }

    // Saves `photos` as the capture screen's auto-save does, to its end.
    static void autoSave(const std::vector<std::shared_ptr<PhotoItem>>& photos)
    {
        if (photos.empty())
            return;   // a save of nothing never begins
        bool ended = false;
        PhotoAutoSaver saver(
            PhotoAutoSaver::Panel{[](size_t) {}, [&] { ended = true; }, [](const std::string&, const std::string&) {}});
        for (const auto& photo : photos)
            saver.enqueue(photo);
        saver.start();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return ended; }));
    }

    // A JPEG, a HEIC, a live and a RAW photo in one run, with their screen copies, auto-saved: each in the library
    // with its record.
    void storeTheRun()
    {
        const Image picture(testimages::photoLikeBitmap(64, 48));
        const plist::Data jpeg = imageJPEGRepresentation(picture, 0.9).value();
        const plist::Data heic = encodeImage(picture, ImageFormat::Heic, 0.9).value();
        const plist::Data dng = testdng::writeDng();
        const fs::path movie = home() / "tmp" / "live.mov";
        fs::create_directories(movie.parent_path());
        testlivemovie::writeLiveMovie(movie);

        PhotoManager store(pristine());
        auto metadata = [](double time) { return capturemetadata::metadata(time, std::nullopt); };
        std::vector<std::shared_ptr<PhotoItem>> run{
            store.addPhoto(jpeg, metadata(1709644029.25)).value(),
            store.addPhoto(heic, metadata(1709644030.5)).value(),
            store.addPhoto(jpeg, metadata(1709644031.75), {}, movie).value(),
            store.addPhoto(dng, metadata(1709644032), dng).value(),
        };
        for (const auto& photo : run)
            ASSERT_TRUE(photo->photoThumbCreateMissing(true));
        ASSERT_NO_FATAL_FAILURE(autoSave(run));
        ASSERT_EQ(libraryCount(), 4u);
    }
};

}

// Done (the photos of the folder shown, or every folder) and Delete (some photos of the run) are killed before each
// step of the erase in turn. After the next start each photo is whole, every file as it was, or gone, with nothing
// left of it, and a save of what the store holds adds nothing to the library; a run erased whole comes back whole or
// not at all. Before, the store removed a folder file by file, "p.im" last, and a start kept the photo without its
// record and its companions.
TEST_F(PhotoEraseTest, AnEraseKilledAtAnyStepLeavesEachPhotoWholeOrGone)
{
    ASSERT_NO_FATAL_FAILURE(storeTheRun());
    const StoreFiles before = storeFiles(pristine());
    ASSERT_EQ(before.photos.size(), 4u);
    ASSERT_TRUE(before.hidden.empty());

    struct Case {
        const char* what;
        std::function<Result<void>(PhotoManager&)> erase;
        bool wholeRun = true;
    };
    const std::vector<Case> cases{
        {"Done in the folder", [](PhotoManager& store) { return store.removePhotos(store.loadedPhotos()); }},
        {"the folder removed", [](PhotoManager& store) { return store.removeGroupAtIndex(0); }},
        {"the store emptied", [](PhotoManager& store) { return store.removeAll(); }},
        {"Delete",
         [](PhotoManager& store) {
             const auto photos = store.allPhotos();
             return store.removePhotos({photos[0], photos[2], photos[3]});
         },
         false},
    };
    for (const Case& c : cases) {
        for (int killedAt = 1;; ++killedAt) {
            SCOPED_TRACE(std::string(c.what) + ", killed before step " + std::to_string(killedAt));
            fs::remove_all(root());
            ASSERT_NO_FATAL_FAILURE(copyTree(pristine(), root()));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::alarm(30);   // a child that cannot go on ends all the same
                int steps = 0;
                beneath::setEraseStepHookForTesting([&](const fs::path&) {
                    if (++steps == killedAt)
                        ::raise(SIGKILL);
                });
                PhotoManager store(root());
                store.reloadData();
                ::_exit(c.erase(store) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const bool finished = WIFEXITED(status);
            ASSERT_TRUE(finished ? WEXITSTATUS(status) == 0 : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

            PhotoManager store(root());
            store.clearInterruptedWrites();
            store.reloadData();
            const StoreFiles after = storeFiles(root());
            EXPECT_TRUE(after.hidden.empty()) << testing::PrintToString(after.hidden);
            for (const auto& [photo, files] : after.photos) {
                ASSERT_TRUE(before.photos.count(photo)) << photo;
                std::string names;
                for (const auto& file : files)
                    names += " " + file.first;
                EXPECT_TRUE(files == before.photos.at(photo)) << photo << " is not whole: it holds" << names;
            }
            EXPECT_EQ(store.allPhotos().size(), after.photos.size());
            if (c.wholeRun && !after.photos.empty()) {
                EXPECT_EQ(after.photos.size(), before.photos.size());
            }
            if (finished) {
                EXPECT_EQ(after.photos.size(), c.wholeRun ? 0u : 1u);
            }
            ASSERT_NO_FATAL_FAILURE(autoSave(store.allPhotos()));
            EXPECT_EQ(libraryCount(), 4u);
            if (finished)
                break;
        }
    }
}

}
