/*
 * Writes a 10-frame, 10 fps movie into a per-process temporary folder and plays it in a 64 x 48
 * PlayerView. After 0.55 seconds of run-loop time, it checks that the centre pixel identifies
 * frame 5.
 */
#include "platform/ui/views/PlayerView.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/UiTest.h"

#include <unistd.h>

namespace playerviewtests {

using namespace ui;

TEST_F(UiTest, PlayerViewShowsTheFramePlayingNowAndKeepsItsLayerOnItsBounds)
{
    auto folder = std::filesystem::temp_directory_path() / ("playerview-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto path = fixtures::writeMovie(folder / "m.mov", {.frames = 10, .framesPerSecond = 10});

    auto view = std::make_shared<PlayerView>(Rect{0, 0, 64, 48});
    EXPECT_TRUE(view->layer().currentContents().isNull());   // nothing to play yet
    auto player = av::Player::create(av::PlayerItem::create(av::Asset::create(path)));
    view->setPlayer(player);
    player->play();
    advance(0.55);

    auto bitmap = view->layer().currentContents().bitmap();
    ASSERT_TRUE(bitmap);
    const uint8_t* p = (*bitmap)->pixel(32, 24);
    // The first three bytes go into the red, green and blue places of an opaque ARGB word for
    // indexFromPixel.
    uint32_t argb = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    EXPECT_EQ(fixtures::indexFromPixel(argb), 5);

    view->setFrame({10, 10, 200, 100});
    // The layer follows the view's bounds, so its origin stays at 0, 0 when the frame moves to
    // (10, 10).
    EXPECT_EQ(view->playerLayer()->frame(), (Rect{0, 0, 200, 100}));
    std::filesystem::remove_all(folder);
}

}
