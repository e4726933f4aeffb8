#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/PhotoDecoder.h"
#include "platform/graphics/RawReaderProcess.h"
#include "platform/graphics/rawreading/RawReaderAnswer.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestRawPhotos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace rawreaderprocesstests {

namespace fs = std::filesystem;

namespace {

Result<files::FileDescriptor> openedAsFile(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return files::openRegularFile(path);
}

// Every way a DNG is read by the raw reader: checked and developed, from its bytes and from its file; the errors.
std::vector<Error> everyReadFails(const fs::path& file, const plist::Data& dng)
{
    std::vector<Error> errors;
    Result<files::FileDescriptor> fd = openedAsFile(file, dng);
    EXPECT_TRUE(fd);
    for (const Result<void>& checked : {cameraraw::checkSamples(dng), cameraraw::checkSamples(fd->get())}) {
        EXPECT_FALSE(checked);
        if (!checked)
            errors.push_back(checked.error());
    }
    for (const Result<DecodedImage>& developed : {cameraraw::develop(dng), cameraraw::develop(fd->get(), 1)}) {
        EXPECT_FALSE(developed);
        if (!developed)
            errors.push_back(developed.error());
    }
    return errors;
}

}

class RawReaderTest : public TempHome {
protected:
    void TearDown() override
    {
        rawreaderprocess::setTestFaults(false);
        rawreaderprocess::setTimeLimitForTests(0);
        rawreaderprocess::setProgramForTests({});
        TempHome::TearDown();
    }
};

// The reader crashing, hanging, taking memory past its bound or answering nonsense is that photo's clear error, from
// every way it is read; this process goes on, and the next photo develops. A hang is cut short at the time limit (a
// second here), not waited out.
TEST_F(RawReaderTest, AReaderThatCrashesHangsOrOverrunsIsThatPhotosErrorAndTheNextPhotoDevelops)
{
    rawreaderprocess::setTestFaults(true);
    const plist::Data dng = testrawphotos::dng(64, 48);
    struct Case {
        const char* fault;
        const char* says;
    };
    std::vector<Case> cases = {{rawreaderanswer::kCrash, testrawphotos::kReaderCrashSays},
                               {rawreaderanswer::kHang, "did not answer within 1 s"},
                               {rawreaderanswer::kGarble, "answer is no answer"}};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' shadow memory leaves a sanitized reader unbounded in memory but for its time.
    cases.push_back({rawreaderanswer::kExcess, "not enough memory"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const plist::Data faulty = testrawphotos::withReaderFault(dng, c.fault);
        std::vector<Error> errors;
        if (c.fault == std::string(rawreaderanswer::kHang)) {
            // One read waits out the limit; the others are the same wait.
            rawreaderprocess::setTimeLimitForTests(1);
            const Result<DecodedImage> developed = cameraraw::develop(faulty);
            rawreaderprocess::setTimeLimitForTests(0);
            ASSERT_FALSE(developed);
            errors.push_back(developed.error());
        } else {
            errors = everyReadFails(home() / "fault.dng", faulty);
        }
        for (const Error& error : errors) {
            EXPECT_TRUE(error.message.starts_with("DNG: ")) << error.message;
            EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
        }
        const Result<DecodedImage> next = cameraraw::develop(dng);
        ASSERT_TRUE(next) << next.error().message;
        EXPECT_EQ(next->bitmap.width, 64);
    }
    // Faults are acted out only where a test lets them be.
    rawreaderprocess::setTestFaults(false);
    EXPECT_TRUE(cameraraw::develop(testrawphotos::withReaderFault(dng, rawreaderanswer::kCrash)));
}

// The reader's heap hands out every block as zeros, also one taken again after another was written and freed, grown
// or aligned, so that what LibRaw reads of memory it never set is the same at every start; the photo then develops
// into the picture it develops into without the check.
TEST_F(RawReaderTest, TheReadersHeapHandsOutZeros)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's heap is not filled";
#endif
    rawreaderprocess::setTestFaults(true);
    const plist::Data dng = testrawphotos::dng(64, 48);
    const Result<DecodedImage> checked =
        cameraraw::develop(testrawphotos::withReaderFault(dng, rawreaderanswer::kDirtiedHeap));
    ASSERT_TRUE(checked) << checked.error().message;
    const Result<DecodedImage> plain = cameraraw::develop(dng);
    ASSERT_TRUE(plain) << plain.error().message;
    EXPECT_TRUE(checked->bitmap.pixels == plain->bitmap.pixels);
}

// A DNG whose private directory (tag 0xF000) only LibRaw follows, to a pattern it crashes on, is that photo's error
// every way it is read; its size still reads from its directories, so a store holding it starts.
TEST_F(RawReaderTest, ADirectoryOnlyLibRawFollowsIsThatPhotosError)
{
    const plist::Data dng = testrawphotos::withPrivateDirectoryOf36Colours(testrawphotos::dng(64, 48, 1, true));
    for (const Error& error : everyReadFails(home() / "private.dng", dng))
        EXPECT_TRUE(error.message.starts_with(testrawphotos::kReaderCrashSays)) << error.message;
    const Result<cameraraw::RawInfo> info = cameraraw::readInfo(dng);
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->pixelWidth, 64);
    EXPECT_FALSE(photodecoder::checkDecodes(dng));
}

// Without the program, reading a RAW photo is an error that says what is missing, never a crash.
TEST_F(RawReaderTest, AMissingReaderIsAClearError)
{
    rawreaderprocess::setProgramForTests(home() / "no-such-reader");
    for (const Error& error : everyReadFails(home() / "photo.dng", testrawphotos::dng(64, 48)))
        EXPECT_NE(error.message.find("raw reader"), std::string::npos) << error.message;
}

// A reader whose application has gone ends: it holds its lifeline's end alone, and a hanging reader ends once that
// closes, long before any time limit.
TEST_F(RawReaderTest, AReaderEndsWithItsApplication)
{
    const Result<fs::path> program = rawreaderprocess::program();
    ASSERT_TRUE(program) << program.error().message;
    Result<files::FileDescriptor> photo =
        openedAsFile(home() / "hang.dng", testrawphotos::withReaderFault(testrawphotos::dng(64, 48), "hang"));
    ASSERT_TRUE(photo);
    int lifeline[2], answer[2];
    ASSERT_EQ(::pipe2(lifeline, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(answer, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, lifeline[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, photo->get(), rawreaderanswer::kPhotoFd);
    posix_spawn_file_actions_adddup2(&actions, answer[1], rawreaderanswer::kAnswerFd);
    const std::string faults = std::string(rawreaderanswer::kTestFaultsVariable) + "=1";
    char* argv[] = {const_cast<char*>(program->c_str()), const_cast<char*>(rawreaderanswer::kCheck),
                    const_cast<char*>("600"), nullptr};
    char* envp[] = {const_cast<char*>(faults.c_str()), nullptr};
    pid_t reader = 0;
    ASSERT_EQ(::posix_spawn(&reader, program->c_str(), &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(lifeline[0]);
    ::close(answer[1]);
    // Hanging: it has not ended by itself.
    int status = 0;
    EXPECT_EQ(::waitpid(reader, &status, WNOHANG), 0);
    ::close(lifeline[1]);
    const auto limit = std::chrono::steady_clock::now() + hangLimitDuration;
    bool ended = false;
    while (!(ended = ::waitpid(reader, &status, WNOHANG) == reader) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(ended) << "the reader outlived its lifeline";
    ::close(answer[0]);
    if (!ended) {
        ::kill(reader, SIGKILL);
        ::waitpid(reader, &status, 0);
    }
}

}
