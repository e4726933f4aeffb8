/*
 * Test fixture for a photo library kept in a temporary home folder. SetUp grants authorization and
 * clears the write hook, and TearDown clears the hooks before the home is removed. Helpers list,
 * read and write library files and save a photo through a change request. killedBeforeItsRecord
 * runs an add in a forked child that exits just as the index file is reached.
 */
#include "tests/photos/PhotoLibraryFixture.h"

#include <algorithm>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/LibraryFolder.h"
#include "platform/photos/LibraryIndex.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

void PhotoLibraryFixture::SetUp()
{
    TempHome::SetUp();
    library().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
    library().setAuthorizationAnswer(photos::AuthorizationStatus::Authorized);
    library().setWriteCheckForTesting({});
}

void PhotoLibraryFixture::TearDown()
{
    library().setWriteCheckForTesting({});
    library().setStartPassHoldsForTesting({});
    TempHome::TearDown();
}

fs::path PhotoLibraryFixture::folder() { return paths::photoLibrary(); }

std::vector<std::string> PhotoLibraryFixture::fileNames(bool hiddenToo)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads make a missing or unreadable folder give a short or empty list
    // instead of throwing.
    for (fs::directory_iterator it(folder(), error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Names starting with '.' are skipped unless hiddenToo is set.
        if (hiddenToo || name[0] != '.')
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

plist::Data PhotoLibraryFixture::contentsOf(const fs::path& file)
{
    // A failed read gives empty data.
    return files::readFile(file, kTestFileBytes).valueOr({});
}

void PhotoLibraryFixture::writeFile(const fs::path& file, const plist::Data& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Result<void> PhotoLibraryFixture::savePhoto(const plist::Data& photo)
{
    return library().performChangesAndWait([&] {
        photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Photo,
                                                                                     photo);
    });
}

bool PhotoLibraryFixture::killedBeforeItsRecord(std::vector<photos::PreparedAsset> change,
                                                const std::function<void()>& lastly)
{
    const pid_t child = fork();
    if (child == 0) {
        // If the child hangs, the alarm kills it, so it never exits normally and the call returns
        // false.
        alarm(unsigned(hangLimit));
        (void)photos::LibraryFolder(paths::photoLibrary())
            .add(std::move(change), [&](const fs::path& destination) -> Result<void> {
                if (destination.filename() == photos::libraryindex::kFileName) {
                    if (lastly)
                        lastly();
                    // _exit skips destructors and atexit handlers, so the index is never written.
                    _exit(0);
                }
                return {};
            });
        // Reached only if add returns without ever offering the index file.
        _exit(1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
