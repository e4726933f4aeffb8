#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/gl/GLES2.h"
#include "platform/gl/GLTexture.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/Orientation.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTextureDelegate.h"

class LumioAudioEncodingTarget;
class LumioInput;
class LumioOutput;

using LumioFrameProcessingCompletionBlock = std::function<void(LumioOutput& output, const MediaTime& frameTime)>;

// Every Lumio object hands shared_from_this to the processing queue, so it must live in a shared pointer from the
// start: Lumio classes keep their constructors protected and are made only through makeLumio.
template<class T>
struct LumioMade : T {
    template<class... Args>
    explicit LumioMade(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
};

template<class T, class... Args>
std::shared_ptr<T> makeLumio(Args&&... args)
{
    return std::make_shared<LumioMade<T>>(std::forward<Args>(args)...);
}

// The producing side of the pipeline's graph, base of every source and filter: ordered targets with the texture
// index under which each receives this output, the output texture, memory hints, the completion block run after
// each frame. A source owns its targets; a target refers back to its source only through the unretained texture
// delegate, so a graph has no ownership cycles. Target lists and textures change only on the processing queue.
class LumioOutput : public LumioTextureDelegate, public std::enable_shared_from_this<LumioOutput> {
public:
    ~LumioOutput() override;

    LumioOutput(const LumioOutput&) = delete;
    LumioOutput& operator=(const LumioOutput&) = delete;

    // Graph building. A null or already present target is ignored (the follow-up of addTarget still runs).
    void addTarget(const std::shared_ptr<LumioInput>& target);
    virtual void addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation);
    virtual void removeTarget(const std::shared_ptr<LumioInput>& target);
    virtual void removeAllTargets();
    std::vector<std::shared_ptr<LumioInput>> targets() const;
    bool hasTarget(const std::shared_ptr<LumioInput>& target) const;
    // Tells every target that processing has ended; through the whole graph below, each input hears it once.
    void sendEndProcessingToTargets();

    // Texture hand-over.
    virtual GLuint textureForOutput() const { return m_outputTexture.name(); }
    void setInputTextureForTarget(LumioInput& target, int textureIndex);
    void notifyTargetsAboutNewOutputTexture();
    void initializeOutputTextureIfNeeded();
    virtual void deleteOutputTexture();
    GLuint outputTexture() const { return m_outputTexture.name(); }

    // Memory hints.
    virtual void conserveMemoryForNextFrame();
    void textureNoLongerNeededForTarget(LumioInput& target) override;
    virtual void cleanupOutputImage();
    // The last stage of a group is the group's output, read back through the group: its targets inside the group
    // (a stage fed back, as the low pass filter's kept frame) finishing with it must not free it.
    void setEndsGroup(bool endsGroup) { m_endsGroup = endsGroup; }

    // Sizes: filters and filter groups implement these.
    virtual void forceProcessingAtSize(Size frameSize);
    virtual void forceProcessingAtSizeRespectingAspectRatio(Size frameSize);

    virtual bool providesMonochromeOutput() { return false; }
    virtual void prepareForImageCapture() {}

    virtual void setAudioEncodingTarget(std::shared_ptr<LumioAudioEncodingTarget> target);
    std::shared_ptr<LumioAudioEncodingTarget> audioEncodingTarget() const { return m_audioEncodingTarget; }

    virtual void setFrameProcessingCompletionBlock(LumioFrameProcessingCompletionBlock block);
    virtual LumioFrameProcessingCompletionBlock frameProcessingCompletionBlock() const;

    virtual void setTargetToIgnoreForUpdates(std::weak_ptr<LumioInput> target);
    std::shared_ptr<LumioInput> targetToIgnoreForUpdates() const { return m_targetToIgnoreForUpdates.lock(); }

    bool shouldSmoothlyScaleOutput() const { return m_shouldSmoothlyScaleOutput; }
    void setShouldSmoothlyScaleOutput(bool smooth) { m_shouldSmoothlyScaleOutput = smooth; }
    virtual bool shouldIgnoreUpdatesToThisTarget() const { return m_shouldIgnoreUpdatesToThisTarget; }
    void setShouldIgnoreUpdatesToThisTarget(bool ignore) { m_shouldIgnoreUpdatesToThisTarget = ignore; }
    virtual bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Read-back: the current output as a bitmap (scale 1, orientation Up: the orientation does not change the
    // pixels), or a null image when this output renders nothing (a plain source). Filters and groups answer it.
    virtual Image newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation);
    // The same; the size is not used.
    virtual Image newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation, Size size);
    // The read-back carrying the orientation, at scale 1.
    Image imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation);
    // The same two with the orientation the device is held in (lying flat or unknown counts as upright).
    Image imageFromCurrentlyProcessedOutput();
    Image newCGImageFromCurrentlyProcessedOutput();
    static ImageOrientation imageOrientationForDeviceOrientation(ui::DeviceOrientation orientation);
    Image ThumbImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation);
    // Runs the image through this output (a filter or group) with a temporary still picture and reads it back:
    // the bitmap as stored, read back as a bitmap; the one taking an Image keeps its orientation and scale.
    Image newCGImageByFilteringCGImage(const Image& image, ImageOrientation orientation);
    Image newCGImageByFilteringCGImage(const Image& image);
    Image newCGImageByFilteringImage(const Image& image);
    Image imageByFilteringImage(const Image& image);

    Size cachedMaximumOutputSize() const { return m_cachedMaximumOutputSize; }
    bool shouldConserveMemoryForNextFrame() const { return m_shouldConserveMemoryForNextFrame; }
    bool allTargetsWantMonochromeData() const { return m_allTargetsWantMonochromeData; }
    uint64_t outputTextureRetainCount() const { return m_outputTextureRetainCount; }

protected:
    LumioOutput();

    // Runs the completion block, when one is set, with this output and the frame time.
    void runFrameProcessingCompletionBlock(const MediaTime& frameTime);
    // The texture index of a present target.
    int textureIndexOfTarget(const LumioInput& target) const;
    bool isTargetToIgnore(const std::shared_ptr<LumioInput>& target) const;
    // Resets size, texture, delegate and rotation of the target at its index.
    static void resetTarget(LumioInput& target, int textureIndex);
    // Sends `endProcessing` to each of `inputs` that the end of processing going on has not yet reached. `sender`,
    // the input handing it on, counts as reached when it starts one.
    static void endProcessingOfInputs(const std::vector<std::shared_ptr<LumioInput>>& inputs, const LumioInput* sender);

    // Touched on the processing queue.
    std::vector<std::shared_ptr<LumioInput>> m_targets;
    std::vector<int> m_targetTextureIndices;
    GLTexture m_outputTexture;   // owned, or borrowed from a caller or a pixel buffer
    Size m_inputTextureSize;
    Size m_cachedMaximumOutputSize;
    Size m_forcedMaximumSize;
    bool m_overrideInputSize = false;
    uint64_t m_outputTextureRetainCount = 0;
    std::weak_ptr<LumioTextureDelegate> m_firstTextureDelegate;
    bool m_shouldConserveMemoryForNextFrame = false;
    bool m_isPassingOnConserveMemory = false;   // processing queue
    bool m_endsGroup = false;                   // processing queue
    bool m_allTargetsWantMonochromeData = true;

    bool m_shouldSmoothlyScaleOutput = false;
    bool m_shouldIgnoreUpdatesToThisTarget = false;
    bool m_enabled = true;
    std::shared_ptr<LumioAudioEncodingTarget> m_audioEncodingTarget;
    std::weak_ptr<LumioInput> m_targetToIgnoreForUpdates;

private:
    mutable std::mutex m_completionBlockMutex;   // set on the caller's thread, run on the queue
    LumioFrameProcessingCompletionBlock m_frameProcessingCompletionBlock;
};
