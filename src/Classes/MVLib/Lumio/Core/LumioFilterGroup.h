#pragma once
#include <memory>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

// A filter made of filters, one node of the graph: its input goes to its initial stages, its output is its
// terminal stage's (targets, completion block and read-back go there). The builder (a subclass's constructor, as
// a rule) adds the stages, wires them to each other with addTarget and names the initial and terminal ones. Each
// stage is a LumioOutput that is also a LumioInput (a filter or another group). The group renders nothing.
class LumioFilterGroup : public LumioOutput, public LumioInput {
public:
    ~LumioFilterGroup() override;

    void addFilter(std::shared_ptr<LumioOutput> filter);
    // The stage at that position; the index must be below filterCount().
    std::shared_ptr<LumioOutput> filterAtIndex(size_t index) const;
    int filterCount() const;

    std::shared_ptr<LumioOutput> terminalFilter() const;
    void setTerminalFilter(std::shared_ptr<LumioOutput> filter);
    std::vector<std::shared_ptr<LumioOutput>> initialFilters() const;
    void setInitialFilters(std::vector<std::shared_ptr<LumioOutput>> filters);
    std::shared_ptr<LumioOutput> inputFilterToIgnoreForUpdates() const;
    void setInputFilterToIgnoreForUpdates(std::shared_ptr<LumioOutput> filter);

    // Source side: the terminal stage's.
    using LumioOutput::addTarget;
    void addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation) override;
    void removeTarget(const std::shared_ptr<LumioInput>& target) override;
    void removeAllTargets() override;
    void setTargetToIgnoreForUpdates(std::weak_ptr<LumioInput> target) override;
    void setFrameProcessingCompletionBlock(LumioFrameProcessingCompletionBlock block) override;
    LumioFrameProcessingCompletionBlock frameProcessingCompletionBlock() const override;
    void prepareForImageCapture() override;
    Image newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation) override;
    Image newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation, Size size) override;
    void forceProcessingAtSize(Size frameSize) override;

    // Consumer side: the initial stages'.
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setInputTexture(GLuint texture, int textureIndex) override;
    void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex) override;
    int nextAvailableTextureIndex() override { return 0; }
    void setInputSize(Size size, int textureIndex) override;
    void setInputSizeIsTextureSize(int textureIndex) override;
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    Size maximumOutputSize() override { return m_cachedMaximumOutputSize; }
    void endProcessing() override;
    bool shouldIgnoreUpdatesToThisTarget() const override { return LumioOutput::shouldIgnoreUpdatesToThisTarget(); }
    bool enabled() const override { return LumioOutput::enabled(); }
    void conserveMemoryForNextFrame() override;
    bool wantsMonochromeInput() override;
    void setCurrentlyReceivingMonochromeInput(bool monochrome) override;
    // Counts the initial stages' reports down and tells the group's own source once, at the last.
    void textureNoLongerNeededForTarget(LumioInput& target) override;

protected:
    LumioFilterGroup();

    static LumioInput* inputOf(const std::shared_ptr<LumioOutput>& stage);
    // The initial stages as targets, in order (stages that are no targets are left out, with a log line).
    std::vector<std::shared_ptr<LumioInput>> initialInputs() const;

    // Set through the accessors (on the processing queue), read there by frames.
    std::vector<std::shared_ptr<LumioOutput>> m_filters;
    std::shared_ptr<LumioOutput> m_terminalFilter;
    std::vector<std::shared_ptr<LumioOutput>> m_initialFilters;
    std::shared_ptr<LumioOutput> m_inputFilterToIgnoreForUpdates;
};
