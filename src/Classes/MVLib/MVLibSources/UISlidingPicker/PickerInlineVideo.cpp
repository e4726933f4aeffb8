/*
 * Keeps one player view that moves between cells: toggle stops any movie and then plays in the
 * pressed cell, and stop takes the view out and gives the play sign back. The player's end report
 * comes back through the delegate as stop.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerInlineVideo.h"

#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

std::shared_ptr<PickerInlineVideo> PickerInlineVideo::create(ShowPlaySign showPlaySign)
{
    // Made through create so that the player view can take the video as its delegate, which needs
    // a shared_ptr owner.
    auto video = std::shared_ptr<PickerInlineVideo>(new PickerInlineVideo(std::move(showPlaySign)));
    video->m_playerView = std::make_shared<AVPlayerView>(Rect{0, 0, 100, 100});
    video->m_playerView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    video->m_playerView->setClipsToBounds(true);
    video->m_playerView->setDelegate(video);
    return video;
}

PickerInlineVideo::~PickerInlineVideo() { m_playerView->stopPlaying(); }

bool PickerInlineVideo::toggle(const std::shared_ptr<UIPickerViewCell>& cell, const std::string& url)
{
    // Checked before stop(), because stop() clears m_playingCell.
    const bool wasPlaying = cell && cell == m_playingCell;
    stop();
    if (wasPlaying || !cell || url.empty())
        return wasPlaying;
    m_playingCell = cell;
    const Rect content = cell->contentView().bounds();
    // Sized to the cell's content before it joins the cell; the autoresizing mask keeps it filling
    // the cell afterwards.
    m_playerView->setFrame({0, 0, content.width(), content.height()});
    cell->contentView().addSubview(m_playerView);
    m_playerView->playVideoWithURL(url);
    m_showPlaySign(*cell, false);
    return false;
}

void PickerInlineVideo::stop()
{
    if (!m_playingCell)
        return;
    m_playerView->stopPlaying();
    m_playerView->removeFromSuperview();
    // The cell is taken out and the member cleared before the callback, so a callback that reaches
    // back into stop or toggle finds nothing playing.
    std::shared_ptr<UIPickerViewCell> cell = std::move(m_playingCell);
    m_playingCell.reset();
    m_showPlaySign(*cell, true);
}
