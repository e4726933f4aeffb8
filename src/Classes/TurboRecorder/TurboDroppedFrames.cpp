/*
 * Sorts each drop the camera's output reports into its counter, and writes all seven counters as
 * one line for the log.
 */
#include "src/Classes/TurboRecorder/TurboDroppedFrames.h"

void TurboDroppedFrames::countDroppedByOutput(av::DroppedFrameReason reason)
{
    switch (reason) {
    case av::DroppedFrameReason::OutOfBuffers: ++outOfBuffers; break;
    // A discontinuity counts as a frame not read out.
    case av::DroppedFrameReason::Discontinuity: ++notReadOut; break;
    // A drop given no reason is counted as late.
    case av::DroppedFrameReason::FrameWasLate:
    case av::DroppedFrameReason::None: ++late; break;
    }
}

std::string TurboDroppedFrames::description() const
{
    return std::to_string(late) + " late, " + std::to_string(outOfBuffers) + " out of buffers, "
        + std::to_string(notReadOut) + " not read out, " + std::to_string(refusedByWriter) + " refused by the writer, "
        + std::to_string(notWritten) + " not written, " + std::to_string(otherCamera) + " of the other camera, "
        + std::to_string(otherFormat) + " of another format";
}
