// Encodes 300 frames of 1920 x 1080 BGRA to H.264 and to Motion-JPEG through the movie writer, and has the
// ffmpeg command-line tool encode the same raw frames with the same settings; prints both times and their ratio.
//
// Both sides get the same frames from the same generator in this process (the tool through a pipe), and use the
// encoders' defaults otherwise: libx264 at its default preset and quality, Motion-JPEG at quantiser scale 5
// (the writer's quality 0.6), all cores.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/dispatch/Dispatch.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The smoke run encodes a few small frames once: it shows that both sides still run, and its figures mean nothing.
const int width = benchSmoke() ? 640 : 1920;
const int height = benchSmoke() ? 360 : 1080;
const int frameCount = benchSmoke() ? 5 : 300;
const int rounds = benchSmoke() ? 1 : 2;
constexpr int framesPerSecond = 30;
constexpr double jpegQuality = 0.6;
constexpr int jpegScale = 5;

// A moving picture with detail, so that the encoders have real work: diagonal bands and a square that travel.
void drawFrame(int index, uint8_t* pixels, size_t bytesPerRow)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + y * bytesPerRow;
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + x * 4;
            p[0] = uint8_t(x + index * 3);
            p[1] = uint8_t(y * 2 - index);
            p[2] = uint8_t((x ^ y) + index);
            p[3] = 255;
        }
    }
    int left = (index * 17) % (width - 200), top = (index * 7) % (height - 200);
    for (int y = top; y < top + 200; ++y)
        std::memset(pixels + y * bytesPerRow + left * 4, 0xff, 200 * 4);
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double encodeWithWriter(av::VideoCodec codec, const std::filesystem::path& path)
{
    std::filesystem::remove(path);
    auto start = std::chrono::steady_clock::now();
    auto writer = av::AssetWriter::create(path);
    if (!writer) {
        std::fprintf(stderr, "writer: %s\n", writer.error().message.c_str());
        return -1;
    }
    av::VideoSettings settings{codec, width, height};
    if (codec == av::VideoCodec::JPEG)
        settings.quality = jpegQuality;
    settings.expectedSourceFrameRate = framesPerSecond;
    auto input = av::AssetWriterInput::createVideo(settings);
    input->setMediaTimeScale(framesPerSecond * 100);
    auto adaptor = av::AssetWriterInputPixelBufferAdaptor::create(input);
    (*writer)->addInput(input);
    if (!(*writer)->startWriting())
        return -1;
    (*writer)->startSessionAtSourceTime(MediaTime::zero());
    auto pool = adaptor->pixelBufferPool();
    for (int i = 0; i < frameCount; ++i) {
        auto buffer = pool->createPixelBuffer();
        drawFrame(i, buffer->baseAddress(), buffer->bytesPerRow());
        adaptor->appendPixelBuffer(*buffer, MediaTime::make(i, framesPerSecond));
    }
    input->markAsFinished();
    dispatch::Semaphore done;
    (*writer)->finishWriting([&done] { done.signal(); });
    done.wait();
    if ((*writer)->status() != av::AssetWriter::Status::Completed) {
        std::fprintf(stderr, "writer: %s\n", (*writer)->error().message.c_str());
        return -1;
    }
    return seconds(start);
}

double encodeWithTool(av::VideoCodec codec, const std::filesystem::path& path)
{
    std::filesystem::remove(path);
    std::string codecOptions = codec == av::VideoCodec::H264
        ? "-c:v libx264 -pix_fmt yuv420p"
        : "-c:v mjpeg -q:v " + std::to_string(jpegScale) + " -pix_fmt yuvj420p";
    std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(width) + "x"
        + std::to_string(height) + " -r " + std::to_string(framesPerSecond) + " -i pipe:0 " + codecOptions + " -f mov '"
        + path.string() + "'";
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    auto start = std::chrono::steady_clock::now();
    FILE* tool = popen(command.c_str(), "w");
    if (!tool)
        return -1;
    for (int i = 0; i < frameCount; ++i) {
        drawFrame(i, frame.data(), size_t(width) * 4);
        if (std::fwrite(frame.data(), 1, frame.size(), tool) != frame.size())
            break;
    }
    int status = pclose(tool);
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg failed (%d)\n", status);
        return -1;
    }
    return seconds(start);
}

}

int main()
{
    dispatch::RunLoop::main().bindToCurrentThread();
    const BenchFolder scratch("zentrix-media-bench");
    const std::filesystem::path& folder = scratch.path();
    std::printf("%d frames of %dx%d BGRA at %d fps; %s\n", frameCount, width, height, framesPerSecond,
                rounds == 1 ? "one round" : "best of two rounds");
    std::printf("%-12s %12s %12s %8s %14s %14s\n", "codec", "writer (s)", "ffmpeg (s)", "ratio", "writer bytes",
                "ffmpeg bytes");
    for (av::VideoCodec codec : {av::VideoCodec::H264, av::VideoCodec::JPEG}) {
        const char* name = codec == av::VideoCodec::H264 ? "H.264" : "Motion-JPEG";
        double writer = 1e9, tool = 1e9;
        for (int round = 0; round < rounds; ++round) {
            double w = encodeWithWriter(codec, folder / "writer.mov");
            double t = encodeWithTool(codec, folder / "ffmpeg.mov");
            if (w < 0 || t < 0)
                return 1;
            writer = std::min(writer, w);
            tool = std::min(tool, t);
        }
        std::printf("%-12s %12.2f %12.2f %8.2f %14ju %14ju\n", name, writer, tool, writer / tool,
                    uintmax_t(std::filesystem::file_size(folder / "writer.mov")),
                    uintmax_t(std::filesystem::file_size(folder / "ffmpeg.mov")));
    }
    return 0;
}
