#include "platform/foundation/WriterFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace writerfoldertests {

namespace {

namespace fs = std::filesystem;

// A process that makes its writer folder in `parent`, writes a file into it and reports the folder's name on
// `report`; then it is killed at once (`go` < 0), or ends by itself once `go` gives it a byte.
pid_t startWriter(const fs::path& parent, int report, int go)
{
    const pid_t writer = ::fork();
    if (writer != 0)
        return writer;
    ::alarm(120);   // a child that cannot go on ends all the same
    auto folder = WriterFolder::make(parent, "movie-");
    if (!folder)
        ::_exit(1);
    std::ofstream(folder->path() / "tmp.mov") << "cut short";
    const std::string name = folder->path().filename().string() + "\n";
    if (::write(report, name.data(), name.size()) != ssize_t(name.size()))
        ::_exit(1);
    if (go < 0)
        ::raise(SIGKILL);
    char byte;
    (void)!::read(go, &byte, 1);
    folder.reset();
    ::_exit(0);
}

std::string readName(int report)
{
    std::string name;
    char byte;
    while (::read(report, &byte, 1) == 1 && byte != '\n')
        name += byte;
    return name;
}

class WriterFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zentrix-writers-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        parent = pattern;
    }
    void TearDown() override { fs::remove_all(parent); }

    fs::path parent;
};

}

// Two copies of the application share a home: one was killed mid-movie, the other still writes one. A start
// clears the killed one's folder and nothing else: not the running writer's, not a file or folder of another
// name; and a folder let go in order leaves nothing behind.
TEST_F(WriterFolderTest, AStartClearsOnlyTheFoldersOfWritersThatHaveEnded)
{
    int reports[2], go[2];
    ASSERT_EQ(::pipe(reports), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t killed = startWriter(parent, reports[1], -1);
    const std::string endedName = readName(reports[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    const pid_t running = startWriter(parent, reports[1], go[0]);
    const std::string liveName = readName(reports[0]);
    ASSERT_FALSE(endedName.empty());
    ASSERT_FALSE(liveName.empty());

    std::ofstream(parent / "movie-notafolder") << "kept";
    fs::create_directories(parent / "LivePhotoMovies");
    {
        LogCapture log;
        WriterFolder::clearEndedWriters(parent, "movie-");
        EXPECT_TRUE(log.containsPart("left by a process that ended with 1 unfinished files"));
    }
    EXPECT_FALSE(fs::exists(parent / endedName));
    EXPECT_TRUE(fs::exists(parent / liveName / "tmp.mov"));
    EXPECT_TRUE(fs::exists(parent / "movie-notafolder"));
    EXPECT_TRUE(fs::exists(parent / "LivePhotoMovies"));

    ASSERT_EQ(::write(go[1], "x", 1), 1);   // the running writer ends, in order
    ::waitpid(running, &status, 0);
    EXPECT_FALSE(fs::exists(parent / liveName));
    ::close(go[0]);
    ::close(go[1]);
    ::close(reports[0]);
    ::close(reports[1]);

    fs::path own;
    {
        const auto folder = WriterFolder::make(parent, "movie-");
        ASSERT_TRUE(folder);
        own = folder->path();
        WriterFolder::clearEndedWriters(parent, "movie-");
        EXPECT_TRUE(fs::exists(own)) << "this process's own folder is in use";
    }
    EXPECT_FALSE(fs::exists(own));
}

}
