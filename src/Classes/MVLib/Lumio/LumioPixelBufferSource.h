#pragma once
#include "src/Classes/MVLib/Lumio/LumioOutput.h"
#include "src/Classes/MVLib/Lumio/LumioRotationMode.h"

namespace av {
class PixelBuffer;
}

// Base of the sources that push decoded frames (BGRA pixel buffers of the media layer): uploads a frame into the
// source's one frame texture and hands it to every target with its size and time.
class LumioPixelBufferSource : public LumioOutput {
public:
    ~LumioPixelBufferSource() override;

    bool runBenchmark() const { return m_runBenchmark; }
    void setRunBenchmark(bool benchmark) { m_runBenchmark = benchmark; }

    // The rotation that shows frames in an interface orientation: 2 (upside down) a half turn, 3 (landscape
    // left) a right turn, 4 (landscape right) a left turn, anything else none.
    static LumioRotationMode rotationForInterfaceOrientation(int64_t orientation);

protected:
    LumioPixelBufferSource() = default;

    void sendEndProcessingToTargets();
    // Every target gets the rotation at its texture index.
    void sendRotationToTargets(LumioRotationMode rotation);

    // On the processing queue.
    void processMovieFrame(const av::PixelBuffer& image, const MediaTime& frameTime);
    // The same from any thread, waiting; skipped when the source has gone.
    void processMovieFrameOnQueue(std::shared_ptr<av::PixelBuffer> image, const MediaTime& frameTime);

private:
    bool m_runBenchmark = false;
    GLuint m_frameTexture = 0;   // processing queue
};
