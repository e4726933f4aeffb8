/*
 * Builds small RIFF WAVE files in memory, writes them into a temporary home, and checks that the
 * audio player reads, times and prepares integer PCM sound. It also checks that the player refuses
 * text, float samples, cut-short or empty data, and missing files. The wave helper lays out the
 * chunks from a Wave description, so each case changes just one field from the defaults.
 */
#include "platform/av/media/playback/AudioPlayer.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace audioplayertests {

using namespace av;

namespace {

// Writes the value as four bytes, least significant first, as RIFF stores integers.
void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i)));
}

void put16(std::string& out, uint16_t value)
{
    out.push_back(char(value));
    out.push_back(char(value >> 8));
}

struct Wave {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t dataBytes = 4410;   // 0.1 s of 16-bit mono at 22050 Hz
    uint32_t writtenBytes = 4410;
    // A LIST chunk declared 3 bytes long is followed by one pad byte, so the next chunk starts at
    // an even offset.
    bool listChunkFirst = false;   // a chunk before the samples, of odd length
};

std::string wave(const Wave& w)
{
    std::string body = "WAVE";
    if (w.listChunkFirst) {
        body += "LIST";
        put32(body, 3);
        body += "abc";
        body.push_back('\0');
    }
    body += "fmt ";
    put32(body, 16);
    put16(body, w.format);
    put16(body, w.channels);
    put32(body, w.rate);
    // Byte rate is rate × channels × bits / 8, which for the defaults is 22050 × 1 × 2 = 44100.
    put32(body, w.rate * w.channels * w.bits / 8);
    put16(body, uint16_t(w.channels * w.bits / 8));
    put16(body, w.bits);
    body += "data";
    // The declared data size and the bytes actually written can differ, which makes a truncated
    // file.
    put32(body, w.dataBytes);
    body += std::string(w.writtenBytes, '\x10');
    std::string file = "RIFF";
    // The RIFF size counts everything after the size field, starting at "WAVE".
    put32(file, uint32_t(body.size()));
    return file + body;
}

class AudioPlayerTest : public TempHome {
protected:
    // Always writes the same path, so each call replaces the previous file.
    std::filesystem::path write(const std::string& bytes)
    {
        auto path = home() / "sound.wav";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

}

TEST_F(AudioPlayerTest, APCMWaveIsReadTimedAndPreparedUntilStopped)
{
    for (bool listChunkFirst : {false, true}) {
        auto player = AudioPlayer::createWithContentsOfFile(write(wave({.listChunkFirst = listChunkFirst})));
        ASSERT_TRUE(player.ok()) << player.error().message;
        // 4410 bytes / (2 bytes × 22050 per second) = 0.1 s.
        EXPECT_DOUBLE_EQ((*player)->duration(), 0.1);
        EXPECT_EQ((*player)->channels(), 1);
        EXPECT_FALSE((*player)->isPrepared());
        EXPECT_TRUE((*player)->prepareToPlay());
        EXPECT_TRUE((*player)->isPrepared());
        (*player)->stop();
        EXPECT_FALSE((*player)->isPrepared());
    }
}

TEST_F(AudioPlayerTest, AFileThatHoldsNoPCMSoundIsRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"not a wave", "hello, this is text and no sound at all"},
                          Case{"floating-point samples", wave({.format = 3, .bits = 32})},
                          Case{"samples cut short", wave({.writtenBytes = 100})},
                          Case{"no samples", wave({.dataBytes = 0, .writtenBytes = 0})}, Case{"empty", ""}}) {
        EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(write(c.bytes)).ok()) << c.what;
    }
    EXPECT_FALSE(AudioPlayer::createWithContentsOfFile(home() / "missing.wav").ok());
}

TEST_F(AudioPlayerTest, APlayerWhoseFileWentCannotPrepare)
{
    auto player = AudioPlayer::createWithContentsOfFile(write(wave({})));
    ASSERT_TRUE(player.ok());
    // The file is removed after the player was created, and preparing then fails.
    std::filesystem::remove(home() / "sound.wav");
    EXPECT_FALSE((*player)->prepareToPlay());
    EXPECT_FALSE((*player)->isPrepared());
}

}
