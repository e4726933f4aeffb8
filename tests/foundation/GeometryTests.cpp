/*
 * Checks that an aspect is fitted into bounds as the largest centred rectangle, and that
 * transforms compose in order and invert.
 */
#include "platform/foundation/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace geometrytests {

TEST(Geometry, AspectFitCentresTheLargestRectangle)
{
    struct Case {
        Size aspect;
        Rect bounds;
        Rect expected;
    };
    // Rects read x, y, width, height: 16:9 in the 1600 square at (10,20) takes width 1600 and
    // height 900, so y = 20 + (1600 − 900) / 2 = 370.
    for (const auto& [aspect, bounds, expected] :
         std::initializer_list<Case>{{{4, 3}, {0, 0, 400, 400}, {0, 50, 400, 300}},
                                     {{3, 4}, {0, 0, 400, 400}, {50, 0, 300, 400}},
                                     {{16, 9}, {10, 20, 1600, 1600}, {10, 370, 1600, 900}},
                                     {{1, 1}, {0, 0, 300, 200}, {50, 0, 200, 200}}}) {
        EXPECT_EQ(rectWithAspectRatioInsideRect(aspect, bounds), expected);
    }
}

TEST(Geometry, TransformConcatenationAppliesInOrderAndInverts)
{
    // The scale comes first: (1,1) scales to (2,3), then moves to (12,−2).
    AffineTransform t = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, -5));
    Point p = t.apply(Point{1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, -2);
    Point back = t.inverted().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 1, 1e-12);

    // A quarter turn takes the x axis onto the y axis.
    Point r = AffineTransform::rotation(std::numbers::pi / 2).apply(Point{1, 0});
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
}

}
