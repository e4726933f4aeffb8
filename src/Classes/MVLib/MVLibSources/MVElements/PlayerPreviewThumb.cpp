// The filtered player's part in filter thumbnails: the current frame, unfiltered, becomes the catalogue's
// thumbnail source.
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Screen.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioVideoFramer.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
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
    const double ratio = std::min(size.width / target.width, size.height / target.height);
    return UIImageExt::imageWithImageScaledToSize(image,
                                                  {std::round(size.width / ratio), std::round(size.height / ratio)});
}

}

void MVPlayer::getFiltersPreviewImages()
{
    if (!playable() || !m_videoFramer) {
        FilterManager::instance().setClearThumb(UIImageExt::imageNamedNC(placeholderThumbName));
        std::weak_ptr<MVPlayer> weak = weak_from_this();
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
    if (auto input = filterInput())
        m_clearFilter->removeTarget(input);
    updateVideoOrientation();
    m_gettingPreviewImage = true;
    m_videoFramer->updateFromLastSampleBuffer();
}

void MVPlayer::performClearFilterActions()
{
    if (m_gettingPreviewImage.exchange(false)) {
        std::weak_ptr<MVPlayer> weak = weak_from_this();
        dispatch::mainQueue().async([weak] {
            if (auto self = weak.lock())
                self->gotClearFrame();
        });
    }
    if (m_playing) {
        if (auto preset = std::dynamic_pointer_cast<MVFilter>(filter()))
            preset->updateOverlay();
    }
}

void MVPlayer::gotClearFrame()
{
    Image frame = m_clearFilter->imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
    if (!frame)
        frame = UIImageExt::imageNamedNC(placeholderThumbName);
    const double scale = ui::Screen::main().scale();
    if (frame)
        frame = coveringImage(frame, {m_thumbSize.width * scale, m_thumbSize.height * scale});
    FilterManager::instance().setClearThumb(frame);
    if (auto input = filterInput())
        m_clearFilter->addTarget(input);
    updateVideoOrientation();
    if (auto delegate = this->delegate())
        delegate->gotFiltersPreviewThumb(*this);
}
