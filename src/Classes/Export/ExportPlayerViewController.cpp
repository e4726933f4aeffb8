#include "src/Classes/Export/ExportPlayerViewController.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/PlayerView.h"

ExportPlayerViewController::ExportPlayerViewController(const std::filesystem::path& movie)
    : m_player(av::Player::create(av::PlayerItem::create(av::Asset::create(movie))))
{
    m_player->setVolume(0);
}

void ExportPlayerViewController::loadView()
{
    auto view = std::make_shared<ui::PlayerView>(Rect{0, 0, 393, 852});
    view->setAccessibilityIdentifier("exportedMoviePlayer");
    view->setPlayer(m_player);
    auto done = std::make_shared<ui::Button>(ui::ButtonType::System, Rect{16, 48, 80, 40});
    done->setTitle(std::string("Done"), ui::ControlState::Normal);
    done->setAccessibilityIdentifier("exportedMovieDone");
    done->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { dismissViewController(true); });
    view->addSubview(done);
    setView(view);
}
