#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieDelegate.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriterDelegate.h"

// Frames of audio in the movie's first audio track, as the media layer reads them back.
int64_t audioFrameCount(const std::filesystem::path& movie);
// What ffprobe says of the movie's streams: "codec_type=...,codec_name=...,channels=...", one line a stream.
std::vector<std::string> probeStreams(const std::filesystem::path& movie);
// Runs the main run loop until `flag` is set, for at most a few seconds of real time.
bool waitFor(const std::atomic<bool>& flag);

// Records what a movie source reports.
class RecordingMovieDelegate : public LumioMovieDelegate {
public:
    void didCompletePlayingMovie(LumioMovie&) override { m_completed = true; }
    void cancelConvert(LumioMovie&, const Error& error) override
    {
        m_error = error.message;
        m_failed = true;
    }
    std::atomic<bool> m_completed{false};
    std::atomic<bool> m_failed{false};
    std::string m_error;
};

// Stretches audio by repeating or skipping samples (nearest neighbour), writing at most `limit` of what it may,
// and keeps count of what went in and out.
class CountingStretcher : public LumioMovieWriterDelegate {
public:
    std::optional<int64_t> convertFrom(const int16_t* input, uint32_t inputCount, int16_t* output, uint32_t outputCount,
                                       int channels, double) override;
    double m_share = 1.0;   // of the output block that is written
    int64_t m_inputSamples = 0;
    int64_t m_outputSamples = 0;
};
