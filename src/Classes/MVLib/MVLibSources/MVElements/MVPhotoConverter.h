#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioRotationMode.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVConverter.h"

class LumioClearFilter;
class LumioPicture;

// Runs one still image through a filter chain on the pipeline's processing queue, at a size capped by the
// device model, turning its pixels upright, and hands back a new upright image on the main queue. One conversion
// at a time per converter; screens make one per image.
class MVPhotoConverter : public MVConverter {
public:
    using Completion = std::function<void(Image image)>;

    // With the pass-through filter.
    static std::shared_ptr<MVPhotoConverter> create();
    ~MVPhotoConverter() override;

    void setFilter(std::shared_ptr<LumioOutput> filter) override;

    // Takes over the image. The completion runs exactly once, on the main queue, with the upright, capped and
    // filtered copy, or with a null image when there was nothing to convert (no picture, no pixels, a picture
    // that cannot be decoded) or the filter gave nothing back.
    void convertImageReleasing(Image image, Completion completion);
    // A small picture (a grid's thumbnail) the same way, wired, drawn and read back in one step on the processing
    // queue: a screen hands every thumbnail of its grid to one converter, one call after another without waiting,
    // and pays for the filter's graph once. The same once-only completion; other conversions of this converter
    // must not run at the same time.
    void convertThumbnail(Image image, Completion completion);
    // The older conversion: no cap, no orientation mapping; the same once-only completion.
    void convertImage(const Image& image, Completion completion);

    // The job: the source file's picture to a JPEG (quality 0.85) at the target, reported to the delegate.
    void start() override;
    void setPhoto(const Image& image);

    // The longest side allowed for a hardware model string ("iPhone15,2").
    static float getMaxSize(const std::string& platform);
    float getMaxSize() const { return getMaxSize(platform()); }
    static std::string platform();
    static LumioRotationMode outputRotationForOrientation(ImageOrientation orientation);
    LumioRotationMode outputRotation() const { return m_outputRotation; }

    static constexpr double jobStepDelay = 0.01;

private:
    MVPhotoConverter();
    // The image turned upright and capped to the device's size; its rotation for the graph goes to `rotation`.
    Image uprightCapped(Image image, LumioRotationMode& rotation) const;
    void run(const Image& image, bool smooth, Completion completion);
    void prepareForConvert();
    void clean();
    void photoConverted(const Image& image);
    void finishedConvert(const Image& image);

    std::shared_ptr<LumioPicture> m_fullPicture;
    std::shared_ptr<LumioClearFilter> m_clearFilter;
    LumioRotationMode m_outputRotation = LumioNoRotation;
    std::shared_ptr<MVPhotoConverter> m_selfWhileReporting;   // the job report keeps the converter alive
};
