/*
 * Table-driven tests of the capturerules functions: capture mode from the switches, photo width
 * per resolution scale, the nearest photo size a camera has, the session preset with its fallback
 * when the session refuses it, and the default resolution scale per machine. Each function gets
 * plain values or a predicate and is checked case by case, and the failing case is printed.
 */
#include "src/Classes/Capture/Session/CaptureSessionFlags.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace capturesessionrulestests {

using av::SessionPreset;

// Portrait outranks live photos, and live photos outrank RAW. A 48-megapixel launch gives RAW
// whatever the switches say.
TEST(CaptureSessionRules, PortraitWinsOverLiveAndLiveOverRawUnlessA48MegapixelLaunchForcesRaw)
{
    struct Case {
        bool launch48, portrait, live, raw;
        uint64_t mode;
    };
    for (auto c : std::initializer_list<Case>{
             {false, false, false, false, CaptureSessionFlags::modeStandard},
             {false, true, true, true, CaptureSessionFlags::modePortrait},
             {false, false, true, true, CaptureSessionFlags::modeLivePhoto},
             {false, false, false, true, CaptureSessionFlags::modeRAW},
             {true, true, true, false, CaptureSessionFlags::modeRAW},
             {true, false, false, false, CaptureSessionFlags::modeRAW},
         })
        EXPECT_EQ(capturerules::captureMode(c.launch48, c.portrait, c.live, c.raw), c.mode)
            << c.launch48 << c.portrait << c.live << c.raw;
}

// Scales 0 to 4 map to growing widths; scales outside that range, such as 7 and -1, give 4032, the
// same width as scale 3.
TEST(CaptureSessionRules, PhotoWidthOfEachResolutionSetting)
{
    struct Case {
        int64_t scale;
        int32_t width;
    };
    for (auto c :
         std::initializer_list<Case>{{0, 1440}, {1, 2016}, {2, 3264}, {3, 4032}, {4, 8064}, {7, 4032}, {-1, 4032}})
        EXPECT_EQ(capturerules::photoWidthForResolutionScale(c.scale), c.width) << c.scale;
}

// A camera shoots the width asked where it has it, else its size nearest in scale: never a size it lacks.
TEST(CaptureSessionRules, TheSizeAskedElseTheCamerasNearest)
{
    using av::Dimensions;
    // Sample size lists for different cameras; depth lacks the middle widths, so its nearest-size
    // cases are the interesting ones.
    const std::vector<Dimensions> vga = {{640, 480}};
    const std::vector<Dimensions> tablet = {{640, 480}, {1280, 720}, {1280, 960}};   // the 1.2 MP front camera
    const std::vector<Dimensions> twelve = {{640, 480}, {1440, 1080}, {2016, 1512}, {3264, 2448}, {4032, 3024}};
    const std::vector<Dimensions> depth = {{640, 480}, {4032, 3024}, {8064, 6048}};
    struct Case {
        const std::vector<Dimensions>* sizes;
        int32_t width;
        std::optional<Dimensions> photo;
    };
    // Nearness is by ratio, not difference: 2016 is 2 times below 4032 but about 3.15 times above
    // 640, so it gets 4032x3024 even though 640 is nearer by subtraction. For 1700, 1440 is about
    // 1.18 times away and 2016 about 1.19, so 1440x1080 wins. Among sizes of the same width, the
    // taller frame is chosen.
    for (const Case& c : std::initializer_list<Case>{
             {&twelve, 3264, Dimensions{3264, 2448}},
             {&twelve, 8064, Dimensions{4032, 3024}},   // 48 MP asked of a 12 MP camera
             {&depth, 8064, Dimensions{8064, 6048}},
             {&vga, 3264, Dimensions{640, 480}},
             {&tablet, 3264, Dimensions{1280, 960}},   // the fuller frame of the nearest width
             {&tablet, 1440, Dimensions{1280, 960}},
             {&depth, 2016, Dimensions{4032, 3024}},   // nearer in scale than VGA
             {&depth, 1440, Dimensions{640, 480}},
             {&twelve, 1700, Dimensions{1440, 1080}},
             {&vga, 0, Dimensions{640, 480}},
         })
        EXPECT_EQ(capturerules::nearestPhotoDimensions(*c.sizes, c.width), c.photo) << c.width;
    // As near each way: the smaller; no sizes: none.
    EXPECT_EQ(capturerules::nearestPhotoDimensions({{1000, 750}, {4000, 3000}}, 2000), (Dimensions{1000, 750}));
    // With no sizes there is nothing to choose, so the result is empty.
    EXPECT_EQ(capturerules::nearestPhotoDimensions({}, 4032), std::nullopt);
}

// canSet accepts every preset here, so these cases show only the choice. The inputs are: back
// camera, back camera in use, scale, changed, machine. Whether the back camera is in use, the
// scale, the changed flag and the machine all decide the preset: front with changed 1 gives
// 640x480 but with changed 0 gives Photo; scale 1 gives 1280x720 on iPhone4,1 and iPhone5,3 but
// Photo on iPhone15,2.
TEST(CaptureSessionRules, PresetByCameraResolutionAndDevice)
{
    struct Case {
        bool back, backInUse;
        int64_t scale, changed;
        const char* machine;
        SessionPreset preset;
    };
    for (auto c : std::initializer_list<Case>{
             {false, false, 0, 1, "iPod4,1", SessionPreset::Preset640x480},
             {false, false, 0, 0, "iPod4,1", SessionPreset::Photo},
             {true, true, 3, 1, "iPhone15,2", SessionPreset::Photo},
             {true, true, 1, 1, "iPhone4,1", SessionPreset::Preset1280x720},
             {true, true, 1, 1, "iPhone5,3", SessionPreset::Preset1280x720},
             {true, true, 1, 1, "iPhone15,2", SessionPreset::Photo},
             {true, true, 0, 1, "iPhone1,2", SessionPreset::High},
             {true, true, 9, 1, "iPhone15,2", SessionPreset::Preset640x480},
             {true, true, -1, 0, "iPhone15,2", SessionPreset::Photo},
             {true, false, 1, 1, "iPhone4,1", SessionPreset::Photo},
         }) {
        // The fields are filled in declaration order, matching the case columns.
        capturerules::PresetInputs inputs{c.back, c.backInUse, c.scale, c.changed, c.machine};
        EXPECT_EQ(capturerules::sessionPreset(inputs, [](SessionPreset) { return true; }), c.preset)
            << c.machine << " scale " << c.scale;
    }
}

TEST(CaptureSessionRules, APresetTheSessionCannotTakeFallsBackToPhoto)
{
    // The session refuses these three presets, so each case that would choose one of them gets
    // Photo instead.
    const std::set<SessionPreset> refused = {SessionPreset::Preset640x480, SessionPreset::Preset1280x720,
                                             SessionPreset::High};
    auto canSet = [&](SessionPreset preset) { return !refused.contains(preset); };
    EXPECT_EQ(capturerules::sessionPreset({false, false, 0, 1, "iPod4,1"}, canSet), SessionPreset::Photo);
    EXPECT_EQ(capturerules::sessionPreset({true, true, 1, 1, "iPhone4,1"}, canSet), SessionPreset::Photo);
    EXPECT_EQ(capturerules::sessionPreset({true, true, 0, 1, "iPhone1,2"}, canSet), SessionPreset::Photo);
}

TEST(CaptureSessionRules, DefaultResolutionByDeviceAndWhatItsBackCameraShoots)
{
    struct Case {
        const char* machine;
        std::vector<int32_t> photoWidths;
        int64_t scale;
    };
    const std::vector<int32_t> twelve = {640, 2016, 3264, 4032}, eight = {640, 2016, 3264}, five = {640, 2592};
    // Phones whose back camera reaches 4032 default to scale 3; the eight-megapixel and
    // five-megapixel lists default to 2; a list whose widest is 960, or an empty one, defaults to
    // 1.
    for (const auto& c : std::initializer_list<Case>{{"iPhone4,1", eight, 2},
                                                     {"iPhone5,3", eight, 2},
                                                     {"iPad4,2", five, 2},
                                                     {"iPad3,4", five, 2},
                                                     {"iPhone7,2", eight, 2},
                                                     {"iPhone8,2", twelve, 3},
                                                     {"iPhone9,1", twelve, 3},
                                                     {"iPhone14,4", twelve, 3},
                                                     {"iPhone17,2", twelve, 3},
                                                     // Shown in Settings as 12MP, 8MP and 2.1MP, as they shoot.
                                                     {"iPhone8,4", twelve, 3},
                                                     {"iPad13,8", twelve, 3},
                                                     {"iPad7,5", eight, 2},
                                                     {"iPad2,1", {640, 960}, 1},
                                                     {"x86_64", {}, 1}}) {
        // True when the width appears in this case's list, so the empty list answers false for
        // every width.
        auto shoots = [&](int32_t width) { return std::ranges::count(c.photoWidths, width) > 0; };
        EXPECT_EQ(capturerules::defaultResolutionScale(c.machine, shoots), c.scale) << c.machine;
    }
}

}
