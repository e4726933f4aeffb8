/*
 * Helpers for the movie tests. They count audio frames by reading them back through the media
 * layer, list a movie's streams through the ffprobe tool, and wait on the main run loop for a
 * flag. There is also a test audio stretcher that resamples by nearest neighbour and counts the
 * samples that go in and come out.
 */
#include "tests/lumio/Movie/LumioMovieSupport.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/dispatch/Dispatch.h"

int64_t audioFrameCount(const std::filesystem::path& movie)
{
    auto asset = av::Asset::create(movie);
    auto tracks = asset->tracksWithMediaType(av::MediaType::Audio);
    // Returns -1 when there is no audio track, the reader cannot be made, or reading will not
    // start, so callers can tell these cases from 0 frames.
    if (tracks.empty())
        return -1;
    auto reader = av::AssetReader::create(asset);
    if (!reader.ok())
        return -1;
    auto output = av::AssetReaderTrackOutput::createAudio(tracks.front());
    (*reader)->addOutput(output);
    if (!(*reader)->startReading())
        return -1;
    int64_t frames = 0;
    // Adds numSamples of each buffer until copyNextSampleBuffer yields nothing.
    while (auto sample = output->copyNextSampleBuffer())
        frames += int64_t(sample->numSamples());
    return frames;
}

std::vector<std::string> probeStreams(const std::filesystem::path& movie)
{
    // Compact output with keys kept gives one line per stream, made of key=value pairs separated
    // by '|'.
    const std::string command = "ffprobe -v error -show_entries stream=codec_type,codec_name,channels "
                                "-of compact=p=0:nk=0 '"
        + movie.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    if (!pipe)
        return lines;
    char line[512];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        // Strips the newline and any trailing '|', then the loop below turns each remaining '|'
        // into ','.
        while (!text.empty() && (text.back() == '\n' || text.back() == '|'))
            text.pop_back();
        for (char& c : text)
            if (c == '|')
                c = ',';
        lines.push_back(text);
    }
    return lines;
}

bool waitFor(const std::atomic<bool>& flag)
{
    return dispatch::RunLoop::main().runUntil([&] { return flag.load(); });
}

std::optional<int64_t> CountingStretcher::convertFrom(const int16_t* input, uint32_t inputCount, int16_t* output,
                                                      uint32_t outputCount, int channels, double)
{
    // Counts arrive as interleaved samples, so dividing by channels gives frames.
    const int64_t inFrames = inputCount / channels, outFrames = outputCount / channels;
    // For example, an m_share of 0.5 with 1024 output frames writes 512 frames.
    const auto written = int64_t(double(outFrames) * m_share);
    for (int64_t frame = 0; frame < written; ++frame)
        for (int c = 0; c < channels; ++c)
            output[frame * channels + c] = input[(frame * inFrames / outFrames) * channels + c];
    m_inputSamples += inputCount;
    m_outputSamples += written * channels;
    // Returns the number of interleaved samples written, not frames.
    return written * channels;
}
