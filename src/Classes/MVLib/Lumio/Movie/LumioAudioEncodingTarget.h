#pragma once
#include <memory>

namespace av {
class SampleBuffer;
}

// What a source's audio encoding target (the movie writer) answers to the source.
class LumioAudioEncodingTarget {
public:
    virtual ~LumioAudioEncodingTarget() = default;
    virtual void setHasAudioTrack(bool hasAudioTrack) = 0;
    // The source's next audio, or null at the end of its audio. On the processing queue.
    virtual void processAudioBuffer(const std::shared_ptr<av::SampleBuffer>& buffer) = 0;
};
