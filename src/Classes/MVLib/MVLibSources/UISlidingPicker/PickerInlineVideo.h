#pragma once
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/AVPlayerView.h"

#include <functional>
#include <memory>
#include <string>

class UIPickerViewCell;

// The one movie a picker plays inside a thumbnail cell: its player view, filling the cell's content (cropped),
// and the cell it plays in. The cell's play sign steps aside while the movie plays and comes back when it stops,
// at its end too. Main thread.
class PickerInlineVideo : public AVPlayerViewDelegate, public std::enable_shared_from_this<PickerInlineVideo> {
public:
    // How the picker shows (true) or hides (false) a cell's play sign.
    using ShowPlaySign = std::function<void(UIPickerViewCell&, bool)>;
    static std::shared_ptr<PickerInlineVideo> create(ShowPlaySign showPlaySign);
    ~PickerInlineVideo() override;

    UIPickerViewCell* playingCell() const { return m_playingCell.get(); }
    // Pressing a cell's play sign: stops what plays; then plays `url` in the cell unless the cell was the one
    // playing (a second press stops it) or there is no cell or movie. Answers whether the cell was the one
    // playing.
    bool toggle(const std::shared_ptr<UIPickerViewCell>& cell, const std::string& url);
    // Stops the movie, if one plays, and gives its cell its play sign back.
    void stop();

    void playerViewDidStopPlaying(AVPlayerView&) override { stop(); }

private:
    explicit PickerInlineVideo(ShowPlaySign showPlaySign) : m_showPlaySign(std::move(showPlaySign)) {}

    ShowPlaySign m_showPlaySign;
    std::shared_ptr<AVPlayerView> m_playerView;
    std::shared_ptr<UIPickerViewCell> m_playingCell;
};
