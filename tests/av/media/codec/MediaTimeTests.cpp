/*
 * Checks the rational time type against fixed expectations: rescaling under each rounding mode and
 * its rounded flag, exact and overflowing arithmetic, the order of the special times, conversion
 * to and from seconds, the text description, and time ranges. Each test builds its values only
 * through the factory functions and reads back fields or results, so no state is shared and the
 * tests run in any order.
 */
#include "platform/foundation/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mediatimetests {

TEST(MediaTime, ConvertsScaleWithEachRounding)
{
    using R = MediaTime::Rounding;
    // One row per conversion: the source time, the target timescale, the rounding mode, the value
    // expected at that timescale and whether the result must carry the rounded flag.
    struct Case {
        MediaTime time;
        int32_t scale;
        R rounding;
        int64_t value;
        bool rounded;
    };
    // Worked example: 2/3 at scale 1000 is 666.67, so half-away gives 667 and toward-zero gives
    // 666. Likewise -1/3 is -333.3, giving -333 toward positive infinity and -334 toward negative
    // infinity. The last row, 3/10, is exactly 300/1000 and so is not flagged.
    for (auto [time, scale, rounding, value, rounded] :
         std::initializer_list<Case>{{MediaTime::make(1, 3), 1000, R::HalfAwayFromZero, 333, true},
                                     {MediaTime::make(2, 3), 1000, R::HalfAwayFromZero, 667, true},
                                     {MediaTime::make(-2, 3), 1000, R::HalfAwayFromZero, -667, true},
                                     {MediaTime::make(1, 2000), 1000, R::HalfAwayFromZero, 1, true},
                                     {MediaTime::make(-1, 2000), 1000, R::HalfAwayFromZero, -1, true},
                                     {MediaTime::make(2, 3), 1000, R::TowardZero, 666, true},
                                     {MediaTime::make(1, 3), 1000, R::AwayFromZero, 334, true},
                                     {MediaTime::make(-1, 3), 1000, R::TowardPositiveInfinity, -333, true},
                                     {MediaTime::make(-1, 3), 1000, R::TowardNegativeInfinity, -334, true},
                                     {MediaTime::make(3, 10), 1000, R::HalfAwayFromZero, 300, false}}) {
        MediaTime converted = time.convertScale(scale, rounding);
        EXPECT_EQ(converted.value, value) << time.description();
        EXPECT_EQ(converted.timescale, scale);
        EXPECT_EQ(converted.hasBeenRounded(), rounded) << time.description();
    }
    // A special time passes through a rescale as itself rather than becoming a finite value.
    EXPECT_TRUE(MediaTime::positiveInfinity().convertScale(1000).isPositiveInfinity());
}

TEST(MediaTime, ArithmeticKeepsExactnessAndHandlesTheSpecialTimes)
{
    // Over the common timescale 6, 1/3 + 1/2 is 2/6 + 3/6 = 5/6, exact, so no rounding flag is
    // set.
    MediaTime sum = MediaTime::make(1, 3) + MediaTime::make(1, 2);
    EXPECT_EQ(sum.value, 5);
    EXPECT_EQ(sum.timescale, 6);
    EXPECT_FALSE(sum.hasBeenRounded());
    // The difference -2/10 is compared by value, so it equals -1/5 whatever timescale the result
    // keeps.
    EXPECT_EQ(MediaTime::make(1, 10) - MediaTime::make(3, 10), MediaTime::make(-1, 5));

    // Timescales whose common multiple is too large fall back to the larger one, rounded.
    MediaTime wide = MediaTime::make(1, 999999937) + MediaTime::make(1, 999999929);
    // The product of these two timescales passes the limit, so the sum keeps the larger scale and
    // is marked rounded.
    EXPECT_EQ(wide.timescale, 999999937);
    EXPECT_TRUE(wide.hasBeenRounded());
    // Timescales above that limit, as a damaged movie can carry, still add (once ran out of stack).
    MediaTime huge = MediaTime::make(3, 2000000000) + MediaTime::make(1, 1999999999);
    EXPECT_EQ(huge.timescale, 2000000000);
    // At scale 2000000000, 3 plus 1/1999999999 rescaled is about 3 + 1.0000000005, which rounds to
    // 4.
    EXPECT_EQ(huge.value, 4);
    EXPECT_TRUE(huge.hasBeenRounded());

    EXPECT_TRUE((MediaTime::positiveInfinity() + MediaTime::make(5, 1)).isPositiveInfinity());
    // Infinities of opposite sign, or an infinity minus itself, give indefinite rather than
    // invalid.
    EXPECT_TRUE((MediaTime::positiveInfinity() + MediaTime::negativeInfinity()).isIndefinite());
    EXPECT_TRUE((MediaTime::positiveInfinity() - MediaTime::positiveInfinity()).isIndefinite());
    EXPECT_FALSE((MediaTime::invalid() + MediaTime::make(1, 1)).isValid());
    // A 64-bit value that overflows turns the sum into positive infinity instead of wrapping.
    EXPECT_TRUE((MediaTime::make(INT64_MAX, 1) + MediaTime::make(1, 1)).isPositiveInfinity());

    EXPECT_EQ(MediaTime::make(7, 600).multiply(3), MediaTime::make(21, 600));
    // 10/600 × 1/3 is 3.33/600, kept as 3. 1/1000 × 2.5 is 2.5/1000, where the half goes up to 3.
    EXPECT_EQ(MediaTime::make(10, 600).multiplyByRatio(1, 3).value, 3);
    EXPECT_EQ(MediaTime::make(1, 1000).multiplyByFloat64(2.5).value, 3);
}

TEST(MediaTime, OrdersAsThePlatformDoes)
{
    // Smallest first: finite times compare by value, so 1/3 comes before 334/1000. Indefinite,
    // positive infinity and invalid then follow every finite time, in that order.
    std::vector<MediaTime> ascending = {
        MediaTime::negativeInfinity(), MediaTime::make(-1, 1),     MediaTime::zero(),
        MediaTime::make(1, 3),         MediaTime::make(334, 1000), MediaTime::indefinite(),
        MediaTime::positiveInfinity(), MediaTime::invalid()};
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(ascending[i], ascending[i + 1]) << i;
        EXPECT_GT(ascending[i + 1], ascending[i]) << i;
    }
    // Equality compares rational values, so 1/2 equals 500/1000, and invalid equals invalid.
    EXPECT_EQ(MediaTime::make(1, 2), MediaTime::make(500, 1000));
    EXPECT_EQ(MediaTime::invalid(), MediaTime::invalid());
}

TEST(MediaTime, SecondsAndDescription)
{
    EXPECT_DOUBLE_EQ(MediaTime::make(2999, 1000).seconds(), 2.999);
    EXPECT_TRUE(std::isnan(MediaTime::invalid().seconds()));
    EXPECT_TRUE(std::isinf(MediaTime::negativeInfinity().seconds()));
    // One third of a second at scale 1000 is 333.33, stored as 333.
    EXPECT_EQ(MediaTime::makeWithSeconds(1.0 / 3, 1000), MediaTime::make(333, 1000));
    EXPECT_FALSE(MediaTime::makeWithSeconds(NAN, 600).isValid());
    // The text shows value/timescale and the seconds to three decimals.
    EXPECT_EQ(MediaTime::make(1, 30).description(), "{1/30 = 0.033}");
    EXPECT_EQ(MediaTime::invalid().description(), "{INVALID}");
    // A zero timescale makes the time invalid.
    EXPECT_FALSE(MediaTime::make(1, 0).isValid());
}

TEST(MediaTimeRange, IntersectsAndContains)
{
    // The range is a start and a duration, here [1, 3); time 3 is outside, so the end is excluded.
    // Intersecting with [2, 7) gives [2, 3), start 2 and duration 1. [4, 5) does not meet [1, 3),
    // so that intersection is empty.
    MediaTimeRange range{MediaTime::make(1, 1), MediaTime::make(2, 1)};
    EXPECT_TRUE(range.containsTime(MediaTime::make(1, 1)));
    EXPECT_FALSE(range.containsTime(MediaTime::make(3, 1)));
    EXPECT_EQ(range.intersection(MediaTimeRange::all()), range);
    EXPECT_EQ(range.intersection({MediaTime::make(2, 1), MediaTime::make(5, 1)}),
              (MediaTimeRange{MediaTime::make(2, 1), MediaTime::make(1, 1)}));
    EXPECT_TRUE(range.intersection({MediaTime::make(4, 1), MediaTime::make(1, 1)}).isEmpty());
}

}
