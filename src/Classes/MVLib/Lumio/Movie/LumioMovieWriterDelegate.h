#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/av/media/asset/MetadataItem.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

class LumioMovieWriter;

// What a movie writer tells its owner. Every operation is optional; the two that return std::optional answer
// nullopt when the delegate does not implement them.
class LumioMovieWriterDelegate {
public:
    virtual ~LumioMovieWriterDelegate() = default;
    virtual void movieRecordingCompleted(LumioMovieWriter&) {}
    virtual void movieRecordingFailedWithError(LumioMovieWriter&, const Error&) {}
    virtual void movieRecordingProcessedFrameAtTime(LumioMovieWriter&, const MediaTime&) {}
    virtual void movieFinishedWriting(LumioMovieWriter&) {}
    virtual void movieFailedToContinue(LumioMovieWriter&) {}
    virtual std::optional<std::vector<av::MetadataItem>> getMetadata(LumioMovieWriter&) { return std::nullopt; }
    // The time-stretch request of a writer that re-times audio: stretch `inputCount` interleaved samples into at
    // most `outputCount`; answers how many samples it wrote.
    virtual std::optional<int64_t> convertFrom(const int16_t* /*input*/, uint32_t /*inputCount*/, int16_t* /*output*/,
                                               uint32_t /*outputCount*/, int /*channels*/, double /*sampleRate*/)
    {
        return std::nullopt;
    }
};
