// Starts of the application, in a process of its own as a person runs it, over stored files an earlier version,
// another program or a person left in a state no writer of this application leaves them in: the start neither
// waits on them nor loses a photo over them, and says what it passed over without repeating itself.

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/app/Application.h"
#include "tests/support/LinesHolding.h"
#include "tests/support/PipeInPlace.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestImages.h"
#include "tests/zentrix_app/ApplicationProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace storedfilesstarttests {

namespace {

namespace fs = std::filesystem;

plist::Data photo()
{
    Result<plist::Data> jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(640, 480)), 0.9);
    EXPECT_TRUE(jpeg.ok());
    return jpeg.ok() ? *jpeg : plist::Data();
}

void writeBytes(const fs::path& path, const plist::Data& bytes)
{
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(files::writeAtomically(path, bytes));
}

class StoredFilesStartTest : public TempHome {
protected:
    fs::path applicationLibrary() const { return home() / "home" / "Library"; }
    fs::path photoFolder(int photo) const
    {
        return applicationLibrary() / "photos" / "0001" / ("000" + std::to_string(photo));
    }
    fs::path settingsFile() const { return applicationLibrary() / "Preferences" / "com.Tessaro.zentrix.plist"; }

    // A quit while the application runs on, as a person's quit comes: within the allowance, by its own waits.
    void expectQuitInTime(ApplicationProcess& application)
    {
        application.send("wait 86400\n");
        const std::optional<ApplicationProcess::Ended> ended = application.terminate();
        ASSERT_TRUE(ended) << "the quit never ended\n" << application.errors();
#ifndef __SANITIZE_ADDRESS__   // a sanitizer's many-fold slower program does not keep the quit's time by itself
        EXPECT_LT(ended->seconds, ui::Application::quitAllowance) << application.errors();
#endif
        EXPECT_EQ(application.errors().find("the quit did not end in time"), std::string::npos) << application.errors();
    }
};

}

// Named pipes in place of the settings file, the photo library's index, a photo's metadata and another's screen and
// thumbnail copies: each is refused with a line as a damaged file is, the start reaches the camera, the review shows
// both photos with their thumbnails made afresh, and the quit ends in time.
TEST_F(StoredFilesStartTest, PipesInPlaceOfStoredFilesHoldNeitherTheStartNorTheQuit)
{
    writeBytes(photoFolder(1) / "p.im", photo());
    writeBytes(photoFolder(2) / "p.im", photo());
    const fs::path index = home() / "library" / ".library.plist";
    for (const fs::path& pipe :
         {settingsFile(), index, photoFolder(1) / "m.dt", photoFolder(2) / "t.im", photoFolder(2) / "s.im"})
        ASSERT_TRUE(pipeinplace::make(pipe)) << pipe;

    ApplicationProcess application(home());
    ASSERT_TRUE(application.started());
    const std::optional<std::string> report = application.act("waitfor camera\n"
                                                              "waitfor photos 2\n"
                                                              "tap libraryButton\n"
                                                              "waitfor view alert.Ok\n"
                                                              "press Ok\n"
                                                              "waitfor view review-photos\n"
                                                              "waitfor thumbnails review-photos\n");
    ASSERT_TRUE(report) << application.errors();
    const std::string errors = application.errors();
    for (const fs::path& pipe : {settingsFile(), index, photoFolder(1) / "m.dt"})
        EXPECT_NE(errors.find(pipe.string() + " is a named pipe"), std::string::npos) << pipe << "\n" << errors;
    EXPECT_TRUE(fs::is_regular_file(photoFolder(2) / "t.im"));
    expectQuitInTime(application);
}

// Old photo lists whose one folder ends before it starts and which name a hundred thousand photos long gone: the two
// photos still there come into the store, the lists go, and the gone names are told in one line with their count.
TEST_F(StoredFilesStartTest, EveryPhotoTheOldListsNameComesInAndTheGoneAreToldOnce)
{
    writeBytes(applicationLibrary() / "IMG_1.jpg", photo());
    writeBytes(applicationLibrary() / "IMG_2.jpg", photo());
    plist::Array names{"IMG_1.jpg", "IMG_2.jpg"};
    for (int i = 0; i < 100'000; ++i)
        names.push_back("gone_" + std::to_string(i) + ".jpg");
    fs::create_directories(settingsFile().parent_path());
    ASSERT_TRUE(
        plist::writeFile(settingsFile(),
                         plist::Dict{{"IMAGE_NAMES_ARRAY_KEY", names},
                                     {"FULL_IMAGE_NAMES_ARRAY_KEY", names},
                                     {"FOLDERS_ARRAY_KEY_NEW",
                                      plist::Array{plist::Dict{{"StartName", "IMG_2.jpg"}, {"EndName", "IMG_1.jpg"}}}}},
                         plist::Format::Xml));

    ApplicationProcess application(home());
    ASSERT_TRUE(application.started());
    const std::optional<std::string> report = application.act("waitfor camera\nwaitfor photos 2 600\n");
    ASSERT_TRUE(report) << application.errors();
    const std::string errors = application.errors();
    EXPECT_EQ(linesHolding(errors, "gone_"), 1u) << errors.substr(0, 2000);
    EXPECT_NE(errors.find("100000 legacy photos gone"), std::string::npos) << errors.substr(0, 2000);
    EXPECT_FALSE(fs::exists(applicationLibrary() / "IMG_1.jpg"));
    EXPECT_FALSE(fs::exists(applicationLibrary() / "IMG_2.jpg"));
    expectQuitInTime(application);
}

}
