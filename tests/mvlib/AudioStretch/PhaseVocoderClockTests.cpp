#include "src/Classes/MVLib/MVLibSources/AudioStretch/PhaseVocoderClock.h"

#include <gtest/gtest.h>

namespace phasevocoderclocktests {

namespace {

// The stretcher's clock at ratio 0.5: window 1024, hops 128 in and 64 out.
PhaseVocoderClock halfSpeedClock() { return PhaseVocoderClock({128, 64, 64, 512, 512, 0.5f, 1.0f}); }

}

TEST(PhaseVocoderClock, StartsHalfAWindowBeforeTheStream)
{
    auto clock = halfSpeedClock();
    EXPECT_EQ(clock.in_time(), -512);
    EXPECT_EQ(clock.out_time(), -256);
    EXPECT_EQ(clock.in_needed(), 1);
    EXPECT_EQ(clock.start_delay(), 832);
    int silentFrames = 0;
    while (clock.advance())
        ++silentFrames;
    EXPECT_EQ(silentFrames, 12);   // so the 14th frame is the first to hand out samples
    EXPECT_EQ(clock.out_pending(), 64);
}

TEST(PhaseVocoderClock, FullHopsNeverReachAnEnd)
{
    // Far past 100,000,000 input samples every frame still takes a full hop and completes a full hop of output.
    auto clock = halfSpeedClock();
    for (int f = 0; f < 20; ++f)
        clock.advance();
    for (long frame = 0; frame < 110'000'000 / 128; ++frame) {
        clock.take_input(128);
        clock.locate_end();
        clock.advance();
        if (clock.in_needed() != 128 || clock.out_pending() != 64)
            FAIL() << "at input time " << clock.in_time();
    }
    EXPECT_FALSE(clock.end_pos().has_value());
}

TEST(PhaseVocoderClock, AShortHopLocatesTheEnd)
{
    auto clock = halfSpeedClock();
    for (int f = 0; f < 10; ++f)
        clock.advance();
    clock.take_input(28);   // the last 28 samples of the stream
    clock.locate_end();
    ASSERT_TRUE(clock.end_pos().has_value());
    EXPECT_EQ(*clock.end_pos(), clock.in_time() + 512 - 100);
    long takes = 0;
    for (int f = 0; f < 8; ++f) {
        clock.advance();
        takes += clock.in_needed();
    }
    EXPECT_EQ(clock.in_needed(), 0);
    EXPECT_LT(takes, 512);   // only what is left of the window's reach past the end
}

}
