#include "platform/foundation/Paths.h"
#include "platform/services/DocumentInteractionController.h"
#include "tests/support/TempHome.h"
#include "tools/zentrix/ExportScript.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace exportscripttests {

namespace {

namespace fs = std::filesystem;

class ExportScriptTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        DocumentInteractionController::clearRecordsForTesting();
    }

    // A movie file written `age` ago.
    static void movie(const fs::path& file, std::chrono::seconds age)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "movie";
        fs::last_write_time(file, fs::file_time_type::clock::now() - age);
    }
};

}

// The report names the newest movie of the home's Library, read as the application reads its folders: a movie's name
// that is a link to a person's file is not the application's, and is not listed however new what it points to is.
TEST_F(ExportScriptTest, TheReportListsNoMovieThroughALink)
{
    const ExportScript script;
    const fs::path person = home() / "person";
    movie(person / "holiday.mov", std::chrono::seconds(0));
    movie(paths::library() / "exported.mov", std::chrono::seconds(60));
    fs::create_symlink(person / "holiday.mov", paths::library() / "newest.mov");
    EXPECT_EQ(script.report(), "movie: " + (paths::library() / "exported.mov").string() + "\n");
}

}
