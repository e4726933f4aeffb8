#include "src/Classes/Export/ExportPlayerViewController.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/PlayerView.h"

ExportPlayerViewController::ExportPlayerViewController(const std::filesystem::path& movie)
    : m_player(av::Player::create(av::PlayerItem::create(av::Asset::create(movie))))
{
    m_player->setVolume(0);
    // The whole window is the movie's, held either way, on a black ground: nothing of the screen below shows
    // around it. That screen stays as it is beneath (its panel, a popup of work still running) and comes back
    // unchanged when the player closes.
    setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
}

void ExportPlayerViewController::loadView()
{
    auto view = std::make_shared<ui::PlayerView>(Rect{{0, 0}, ui::Screen::main().bounds().size});
    view->setAccessibilityIdentifier("exportedMoviePlayer");
    view->setBackgroundColor(Color::black());
    view->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view->setPlayer(m_player);
    // Done keeps the top left corner as the phone turns.
    auto done = std::make_shared<ui::Button>(ui::ButtonType::System, Rect{16, 48, 80, 40});
    done->setTitle(std::string("Done"), ui::ControlState::Normal);
    done->setAccessibilityIdentifier("exportedMovieDone");
    done->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { dismissViewController(true); });
    view->addSubview(done);
    setView(view);
}
