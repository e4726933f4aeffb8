/*
 * Builds the filter catalogue's thumbnail source from the player's current frame. request unhooks
 * the filter input from the clear filter and has the framer push its last sample buffer again.
 * frameProcessed runs on the processing queue, takes the pending request once and moves to the
 * main queue. gotClearFrame reads the clear filter's output, scales it to cover the thumbnail size
 * in pixels, hands it to FilterManager and hooks the filter input back up. When nothing can play,
 * the placeholder image stands in.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/PlayerPreviewThumb.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Screen.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioVideoFramer.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPlayer.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

namespace {

constexpr const char* placeholderThumbName = "dm.jpg";
constexpr double placeholderDelay = 0.1;

// The image redrawn at the smallest size that covers `target` with its own aspect ratio.
Image coveringImage(const Image& image, Size target)
{
    const Size size = image.size();
    if (target.isEmpty() || size.isEmpty())
        return image;
    // The larger of the two shrink factors is kept, so both sides stay at or above the target. For
    // example, 1920x1080 into 200x200 gives ratio min(9.6, 5.4) = 5.4, which yields 356x200.
    const double ratio = std::min(size.width / target.width, size.height / target.height);
    return UIImageExt::imageWithImageScaledToSize(image,
                                                  {std::round(size.width / ratio), std::round(size.height / ratio)});
}

}

void PlayerPreviewThumb::request()
{
    // No frame can be rendered here, so the placeholder becomes the source. The delegate is still
    // told after placeholderDelay, through a weak pointer, so a player freed meanwhile gets no
    // call.
    if (!m_player.playable() || !m_player.m_videoFramer) {
        FilterManager::instance().setClearThumb(UIImageExt::imageNamedNC(placeholderThumbName));
        std::weak_ptr<MVPlayer> weak = m_player.weak_from_this();
        dispatch::mainQueue().after(placeholderDelay, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto delegate = self->delegate())
                delegate->gotFiltersPreviewThumb(*self);
        });
        return;
    }
    // The clear filter alone renders the frame, so that what is read back carries no filter.
    if (auto input = m_player.filterInput())
        m_player.m_clearFilter->removeTarget(input);
    m_player.updateVideoOrientation();
    // This is set before the framer pushes the frame again, so frameProcessed finds the request
    // when that frame arrives.
    m_requested = true;
    m_player.m_videoFramer->updateFromLastSampleBuffer();
}

void PlayerPreviewThumb::frameProcessed()
{
    // exchange takes each request exactly once, so later frames return here until request runs
    // again.
    if (!m_requested.exchange(false))
        return;
    std::weak_ptr<MVPlayer> weak = m_player.weak_from_this();
    dispatch::mainQueue().async([weak] {
        if (auto self = weak.lock())
            self->m_previewThumb.gotClearFrame();
    });
}

void PlayerPreviewThumb::gotClearFrame()
{
    // If the read-back fails, the placeholder is used instead, and it is scaled the same way.
    Image frame = m_player.m_clearFilter->imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    if (!frame)
        frame = UIImageExt::imageNamedNC(placeholderThumbName);
    const double scale = ui::Screen::main().scale();
    if (frame)
        frame = coveringImage(frame, {m_thumbSize.width * scale, m_thumbSize.height * scale});
    FilterManager::instance().setClearThumb(frame);
    // The input is hooked up again only after the read, so the thumbnail frame never passes
    // through the filter.
    if (auto input = m_player.filterInput())
        m_player.m_clearFilter->addTarget(input);
    m_player.updateVideoOrientation();
    if (auto delegate = m_player.delegate())
        delegate->gotFiltersPreviewThumb(m_player);
}
