/*
 * Checks the preview geometry helpers against fixed numbers: how an aspect setting sizes and
 * centres the preview frame, the size handed to the grid, the turns for each orientation value,
 * the video orientation mapping, and how a tap in the view becomes a point on the sensor under
 * each gravity.
 */
#include "src/Classes/Capture/Session/PreviewGeometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace previewgeometrytests {

using namespace previewgeometry;

namespace {

// Expected rects come from ratios such as 16:9 written to four decimals, so a hundredth of a point
// is allowed.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

void expectPoint(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

}

TEST(PreviewGeometry, PreviewFrameForEachAspectSetting)
{
    const Rect screen{0, 0, 390, 844};
    struct Case {
        int64_t setting;
        Size view;
        Rect frame;
    };
    // For 16:9 on a 390-wide portrait view, the height is 390 × 16 / 9 = 693.33 and the top is
    // (844 − 693.33) / 2 = 75.33. For 4:3 the height is 520 and the top is 162. Settings 2 and 7
    // both yield the whole screen.
    for (auto c : std::initializer_list<Case>{
             {0, {390, 844}, {0, 75.3333, 390, 693.3333}},   // 16:9, centred vertically
             {1, {390, 844}, {0, 162, 390, 520}},            // 4:3
             {2, {390, 844}, screen},                        // full: the screen
             {7, {390, 844}, screen},
             {0, {844, 390}, {75.3333, 0, 693.3333, 390}},   // landscape: as tall as the view
         }) {
        SCOPED_TRACE(c.setting);
        expectRect(previewFrame(aspectForSetting(c.setting), c.view, screen), c.frame);
    }
}

TEST(PreviewGeometry, AspectSizeHandedToTheGrid)
{
    EXPECT_EQ(aspectSize(previewgeometry::aspectFull, {390, 844}), (Size{390, 844}));
    EXPECT_EQ(aspectSize(previewgeometry::aspect16by9, {390, 844}), (Size{16, 9}));
    EXPECT_EQ(aspectSize(previewgeometry::aspect4by3, {390, 844}), (Size{4, 3}));
}

TEST(PreviewGeometry, TurnsOfTheControlsAndBoxes)
{
    const double pi = std::numbers::pi;
    struct Case {
        int64_t orientation;
        double forward, back;
    };
    // Each case turns the unit vector (1, 0), so the result must be (cos a, sin a) for the
    // expected angle. The back transform undoes the forward one, so values 3 and 4 swap signs, and
    // 1 and 5 leave the vector unturned.
    for (auto c :
         std::initializer_list<Case>{{1, 0, 0}, {2, pi, pi}, {3, pi / 2, -pi / 2}, {4, -pi / 2, pi / 2}, {5, 0, 0}}) {
        SCOPED_TRACE(c.orientation);
        const Point unit{1, 0};
        expectPoint(transformForOrientation(c.orientation).apply(unit), {std::cos(c.forward), std::sin(c.forward)});
        expectPoint(transformBackForOrientation(c.orientation).apply(unit), {std::cos(c.back), std::sin(c.back)});
    }
    using D = ui::DeviceOrientation;
    EXPECT_DOUBLE_EQ(controlAngleForDeviceOrientation(D::LandscapeLeft), pi / 2);
    EXPECT_DOUBLE_EQ(controlAngleForDeviceOrientation(D::LandscapeRight), -pi / 2);
    for (D flat : {D::Portrait, D::PortraitUpsideDown, D::FaceUp, D::FaceDown, D::Unknown})
        EXPECT_EQ(controlAngleForDeviceOrientation(flat), 0);
}

TEST(PreviewGeometry, VideoOrientationCarriesUprightValuesOver)
{
    using V = av::VideoOrientation;
    EXPECT_EQ(videoOrientationForValue(2), V::PortraitUpsideDown);
    EXPECT_EQ(videoOrientationForValue(3), V::LandscapeRight);
    EXPECT_EQ(videoOrientationForValue(4), V::LandscapeLeft);
    // Any value other than 2, 3 or 4, including 0 and negative numbers, falls back to portrait.
    for (int64_t other : {0, 1, 5, 6, -1})
        EXPECT_EQ(videoOrientationForValue(other), V::Portrait);
}

TEST(PreviewGeometry, PointOfInterestWithAspectFill)
{
    const Size view{390, 693.3333333333};
    const Size aperture{4032, 3024};
    const auto fill = av::VideoGravity::ResizeAspectFill;
    expectPoint(pointOfInterest({195, 346.6666666667}, view, false, fill, aperture), {0.5, 0.5});
    // The view's y runs along the sensor's x; its right edge is the sensor's top.
    expectPoint(pointOfInterest({195, 0}, view, false, fill, aperture), {0, 0.5});
    // Aspect fill scales the 4032 side to the view's 693.33 height, so the 3024 side becomes 520
    // wide and 65 is cropped on each side. View x 390 then lies at 455 of 520, giving y = 1 −
    // 455/520 = 0.125.
    expectPoint(pointOfInterest({390, 346.6666666667}, view, false, fill, aperture), {0.5, 0.125});
    // Mirrored, the left edge stands where the right edge stood.
    expectPoint(pointOfInterest({0, 100}, view, true, fill, aperture),
                pointOfInterest({390, 100}, view, false, fill, aperture));
    // A view wider than the picture's ratio crops the long side instead.
    expectPoint(pointOfInterest({400, 150}, {800, 300}, false, fill, aperture), {0.5, 0.5});
}

TEST(PreviewGeometry, PointOfInterestWithAspectFitAndResize)
{
    const Size aperture{4032, 3024};
    const auto fit = av::VideoGravity::ResizeAspect;
    // 390 x 844 shows a 390 x 520 picture between bars of 162.
    expectPoint(pointOfInterest({195, 422}, {390, 844}, false, fit, aperture), {0.5, 0.5});
    // This is the picture's top-left corner: view y 162 becomes sensor x 0, and view x 0 becomes
    // sensor y 1.
    expectPoint(pointOfInterest({0, 162}, {390, 844}, false, fit, aperture), {0, 1});
    expectPoint(pointOfInterest({100, 50}, {390, 844}, false, fit, aperture), {0.5, 0.5});   // on a bar
    expectPoint(pointOfInterest({10, 10}, {800, 300}, false, fit, aperture), {0.5, 0.5});    // on a side bar

    // Plain resize with no aperture scales by the view itself: x = 211/844 = 0.25 and y = 1 −
    // 100/400 = 0.75. Aspect fit with no aperture gives the centre.
    expectPoint(pointOfInterest({100, 211}, {400, 844}, false, av::VideoGravity::Resize, std::nullopt), {0.25, 0.75});
    expectPoint(pointOfInterest({100, 211}, {400, 844}, false, fit, std::nullopt), {0.5, 0.5});   // no video port
}

}
