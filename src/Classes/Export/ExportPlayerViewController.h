#pragma once
#include "platform/av/media/playback/Player.h"
#include "platform/ui/app/ViewController.h"

#include <filesystem>
#include <memory>

// The player an exported movie is watched in, presented over the whole window and following its turns; it starts
// playing silent (volume 0), so the movie can be looked at without sound in a quiet place.
class ExportPlayerViewController : public ui::ViewController {
public:
    explicit ExportPlayerViewController(const std::filesystem::path& movie);

    const std::shared_ptr<av::Player>& player() const { return m_player; }
    void loadView() override;

private:
    std::shared_ptr<av::Player> m_player;
};
