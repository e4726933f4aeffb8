/*
 * Converts still images through a Lumio graph. A picture source feeds a pass-through clear filter
 * that applies the rotation, which in turn feeds the chosen filter, and the result is read back as
 * an upright image. run() wires the graph on the processing queue, sets a frame-completion block
 * on the filter and draws the picture. That block moves to the main queue to unwire the graph,
 * then to the processing queue to read the output, then back to the main queue to deliver it. The
 * job path loads the source file, converts it, and after a short delay writes a JPEG and reports 0
 * or 1 to the delegate. m_selfWhileReporting keeps the converter alive across that delay.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPhotoConverter.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

#include <cstdlib>

namespace {

// The number after the family word, "15,2" read as 15.2; 0 when it does not start with a number.
float modelNumber(std::string model, const std::string& family)
{
    // Drops everything up to the end of the family word, so "iPad7,3" with "iPad" leaves "7,3",
    // which becomes "7.3". Callers pass only a family that was found in the string.
    model.erase(0, model.find(family) + family.size());
    for (char& c : model)
        if (c == ',')
            c = '.';
    // strtof stops at the first character that is not part of a number: "7.3" gives 7.3, and
    // leading text gives 0.
    return std::strtof(model.c_str(), nullptr);
}

bool hasPixels(const Image& image)
{
    if (!image)
        return false;
    Result<BitmapRef> bitmap = image.bitmap();
    // An image whose bitmap cannot be read, or whose bitmap is empty, counts as having no pixels.
    return bitmap.ok() && !(*bitmap)->isEmpty();
}

}

std::shared_ptr<MVPhotoConverter> MVPhotoConverter::create()
{
    return std::shared_ptr<MVPhotoConverter>(new MVPhotoConverter());
}

MVPhotoConverter::MVPhotoConverter() : m_clearFilter(makeLumio<LumioClearFilter>())
{
    // The pass-through chain is the filter until the queue sets the job's own filter.
    MVConverter::setFilter(FilterManager::instance().clearFilter());
}

MVPhotoConverter::~MVPhotoConverter()
{
    setDelegate({});
    // Unwires the picture so it stops feeding the clear filter.
    if (m_fullPicture)
        m_fullPicture->removeAllTargets();
}

void MVPhotoConverter::setFilter(std::shared_ptr<LumioOutput> filter)
{
    // A filter that takes no input is refused before the old one is unlinked, so the graph stays
    // as it was.
    if (!std::dynamic_pointer_cast<LumioInput>(filter))
        return;
    // Unlinks the old filter from the clear filter. The new filter is linked only when a
    // conversion wires the graph.
    if (auto input = filterInput())
        m_clearFilter->removeTarget(input);
    MVConverter::setFilter(std::move(filter));
}

float MVPhotoConverter::getMaxSize(const std::string& platform)
{
    if (platform.find("iPhone") != std::string::npos)
        return modelNumber(platform, "iPhone") < 5 ? 2048 : 4096;
    if (platform.find("iPad") != std::string::npos)
        return modelNumber(platform, "iPad") < 3 ? 2048 : 4096;
    if (platform.find("iPod") != std::string::npos) {
        const float number = modelNumber(platform, "iPod");
        // "iPod4,1" gives 1024, "iPod5,1" gives 2048 and "iPod7,1" gives 4096.
        return number < 5 ? 1024 : number < 6 ? 2048 : 4096;
    }
    // Any string that names none of these families, for example an empty one, gets 4096.
    return 4096;
}

std::string MVPhotoConverter::platform() { return machineIdentifier(); }

LumioRotationMode MVPhotoConverter::outputRotationForOrientation(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Up: return LumioNoRotation;
    case ImageOrientation::Down: return LumioRotate180;
    case ImageOrientation::Left: return LumioRotateLeft;
    case ImageOrientation::Right: return LumioRotateRight;
    case ImageOrientation::UpMirrored: return LumioFlipHorizontal;
    case ImageOrientation::DownMirrored: return LumioFlipVertical;
    case ImageOrientation::LeftMirrored: return LumioRotateRightFlipVertical;
    case ImageOrientation::RightMirrored: return LumioRotateRightFlipHorizontal;
    }
    return LumioNoRotation;
}

Image MVPhotoConverter::uprightCapped(Image image, LumioRotationMode& rotation) const
{
    // The rotation is read before the orientation is reset to Up. The pixels stay as stored, and
    // the clear filter turns them.
    rotation = outputRotationForOrientation(image.orientation());
    Image upright = image ? image.withOrientation(ImageOrientation::Up) : Image();
    // Drops this function's hold on the caller's image before scaling.
    image = Image();
    const float cap = getMaxSize();
    // A 3000 x 5000 picture with a cap of 4096 is scaled to fit within 4096 x 4096, keeping its
    // aspect, so about 2458 x 4096.
    if (upright && (upright.pixelWidth() > cap || upright.pixelHeight() > cap))
        upright = UIImageExt::imageWithImageScaledWithAspectToSize(upright, {cap, cap});
    return upright;
}

void MVPhotoConverter::convertImageReleasing(Image image, Completion completion)
{
    Image upright = uprightCapped(std::move(image), m_outputRotation);
    // Not smoothed. The rotation is kept in m_outputRotation for prepareForConvert.
    run(upright, false, std::move(completion));
}

void MVPhotoConverter::convertThumbnail(Image image, Completion completion)
{
    LumioRotationMode rotation = LumioNoRotation;
    Image upright = uprightCapped(std::move(image), rotation);
    // The completion is still run asynchronously on the main queue, as on success.
    if (!hasPixels(upright)) {
        zlog::warning("The photo converter has no thumbnail to convert");
        dispatch::mainQueue().async([completion = std::move(completion)] {
            if (completion)
                completion(Image());
        });
        return;
    }
    auto self = std::static_pointer_cast<MVPhotoConverter>(shared_from_this());
    runAsynchronouslyOnVideoProcessingQueue(
        [self, upright = std::move(upright), rotation, completion = std::move(completion)]() mutable {
            auto picture = makeLumio<LumioPicture>(upright);
            // Drops the closure's copy of the image once the picture has been made from it.
            upright = Image();
            picture->addTarget(self->m_clearFilter);
            self->m_clearFilter->addTarget(self->filterInput());
            // Uses the local rotation rather than m_outputRotation, so a thumbnail leaves the
            // rotation of a full conversion untouched.
            self->m_clearFilter->setInputRotation(rotation, 0);
            if (auto withOverlays = std::dynamic_pointer_cast<MVFilter>(self->m_filter))
                withOverlays->updateOverlay();
            Image result;
            // The output is read only when drawing succeeds. Otherwise the completion gets a null
            // image.
            if (picture->processImageWithCompletionHandler(nullptr))
                result = self->m_filter->imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
            picture->removeAllTargets();
            dispatch::mainQueue().async([completion = std::move(completion), result = std::move(result)] {
                if (completion)
                    completion(result);
            });
        });
}

void MVPhotoConverter::convertImage(const Image& image, Completion completion)
{
    run(image, true, std::move(completion));
}

void MVPhotoConverter::run(const Image& image, bool smooth, Completion completion)
{
    // Unwires any picture left over from an earlier run.
    clean();
    // The blocks hold the converter strongly until the completion and the job report have run.
    auto self = std::static_pointer_cast<MVPhotoConverter>(shared_from_this());
    // No picture to convert is a failed conversion, reported like any other.
    if (!hasPixels(image)) {
        zlog::warning("The photo converter has no picture to convert");
        dispatch::mainQueue().async([self, completion = std::move(completion)] {
            if (completion)
                completion(Image());
            // A null image makes finishedConvert report 1 to the delegate.
            self->photoConverted(Image());
        });
        return;
    }
    m_fullPicture = makeLumio<LumioPicture>(image, smooth);
    // Captured by value, so the blocks use this run's filter even if setFilter replaces m_filter
    // meanwhile.
    std::shared_ptr<LumioOutput> filter = m_filter;
    // Synchronous, so the graph and the completion block are in place before processImage below
    // draws.
    runSynchronouslyOnVideoProcessingQueue([self, filter, completion = std::move(completion)]() mutable {
        self->prepareForConvert();
        filter->setFrameProcessingCompletionBlock(
            [self, filter, completion = std::move(completion)](LumioOutput& output, const MediaTime&) {
                // Cleared at once so the block runs only for this frame.
                output.setFrameProcessingCompletionBlock(nullptr);
                dispatch::mainQueue().async([self, filter, completion] {
                    // Unwires the picture on the main queue before the output is read back.
                    self->clean();
                    runAsynchronouslyOnVideoProcessingQueue([self, filter, completion] {
                        // Read back on the processing queue, then handed to the main queue.
                        Image result = filter->imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
                        dispatch::mainQueue().async([self, completion, result = std::move(result)] {
                            if (completion)
                                completion(result);
                            self->photoConverted(result);
                        });
                    });
                });
            });
    });
    // A filter with overlay pictures chooses its overlay anew for this frame.
    if (auto withOverlays = std::dynamic_pointer_cast<MVFilter>(m_filter))
        withOverlays->updateOverlay();
    // Draws the frame. The completion block set above then takes over.
    m_fullPicture->processImage();
}

void MVPhotoConverter::prepareForConvert()
{
    if (!m_fullPicture)
        return;
    m_fullPicture->addTarget(m_clearFilter);
    m_clearFilter->addTarget(filterInput());
    // convertImageReleasing sets m_outputRotation, but convertImage does not, so convertImage uses
    // whatever rotation the last call left.
    m_clearFilter->setInputRotation(m_outputRotation, 0);
}

void MVPhotoConverter::clean()
{
    if (!m_fullPicture)
        return;
    m_fullPicture->removeAllTargets();
    m_fullPicture.reset();
}

// The job ------------------------------------------------------------------------------------------------------

void MVPhotoConverter::start()
{
    // Without a job there is nothing to convert and nothing is reported.
    if (!convertItem())
        return;
    zlog::info("photo converter source: ", convertItem()->sourceURL().string());
    Result<Image> image = Image::withContentsOfFile(convertItem()->sourceURL());
    // A file that cannot be read becomes a null image, which setPhoto reports as a failed job.
    setPhoto(image ? image.value() : Image());
}

void MVPhotoConverter::setPhoto(const Image& image)
{
    // A missing or zero-sized picture fails after the step delay, without any filtering.
    if (!image || image.pixelWidth() == 0 || image.pixelHeight() == 0) {
        auto self = std::static_pointer_cast<MVPhotoConverter>(shared_from_this());
        dispatch::mainQueue().after(jobStepDelay, [self] { self->finishedConvert(Image()); });
        return;
    }
    // No completion is passed; the result reaches the delegate through photoConverted.
    convertImage(image, nullptr);
}

void MVPhotoConverter::photoConverted(const Image& image)
{
    // Without a delegate the result is neither written nor reported.
    if (!delegate())
        return;
    // Keeps the converter alive while the delayed write is pending. The block holds it weakly, and
    // finishedConvert releases it.
    m_selfWhileReporting = std::static_pointer_cast<MVPhotoConverter>(shared_from_this());
    std::weak_ptr<MVPhotoConverter> weak = m_selfWhileReporting;
    dispatch::mainQueue().after(jobStepDelay, [weak, image] {
        if (auto self = weak.lock())
            self->finishedConvert(image);
    });
}

void MVPhotoConverter::finishedConvert(const Image& image)
{
    bool written = false;
    if (image && convertItem()) {
        const std::filesystem::path target = convertItem()->targetURL();
        (void)beneath::remove(target);
        (void)beneath::makeFolders(target.parent_path());   // a folder that cannot be made fails the write
        Result<plist::Data> jpeg = imageJPEGRepresentation(image, 0.85);
        Result<void> saved = jpeg ? files::writeAtomically(target, jpeg.value()) : Result<void>(jpeg.error());
        written = saved.ok();
        if (!written)
            zlog::error("The converted photo was not written to ", target.string(), ": ", saved.error().message);
    }
    if (auto listener = delegate())
        listener->converterEnded(*this, written ? 0 : 1);
    m_selfWhileReporting.reset();
}
