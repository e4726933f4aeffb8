/*
 * Checks only that the zero media time counts as numeric.
 */
#include "platform/foundation/MediaTime.h"

#include <gtest/gtest.h>

TEST(MediaTime, Placeholder) { EXPECT_TRUE(MediaTime::zero().isNumeric()); }
