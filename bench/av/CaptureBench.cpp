// How long the simulated camera takes to make a frame and a photo: a frame must come well inside its frame
// time (33 ms at 30 per second, 4 ms at 240) for the session to keep the camera's rate on the real clock.
#include "bench/Smoke.h"
#include "platform/av/capture/FrameOrientation.h"
#include "platform/av/capture/StillPhotoEncoder.h"
#include "platform/av/simulation/SceneRenderer.h"

#include <benchmark/benchmark.h>

using namespace av;

// The smoke run draws and encodes small frames, once.
static const bool smoke = benchSmoke();
static const int photoWidth = smoke ? 320 : 4032, photoHeight = smoke ? 240 : 3024;

static void SceneFrame_Render(benchmark::State& state)
{
    auto buffer = PixelBuffer::create(int(state.range(0)), int(state.range(1)), PixelFormat::BGRA32);
    SceneFrame frame;
    for (auto _ : state) {
        frame.time += 1.0 / 30;
        ++frame.frameNumber;
        renderScene(*buffer, frame);
        benchmark::DoNotOptimize(buffer->baseAddress());
    }
}
BENCHMARK(SceneFrame_Render)
    ->Apply([](benchmark::internal::Benchmark* b) {
        if (smoke)
            b->Args({photoWidth, photoHeight});
        else
            b->Args({1280, 720})->Args({1920, 1080})->Args({4032, 3024});
    })
    ->Unit(benchmark::kMillisecond);

static void SceneFrame_TurnUpright(benchmark::State& state)
{
    auto buffer = PixelBuffer::create(1920, 1080, PixelFormat::BGRA32);
    renderScene(*buffer, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(orientedCopy(*buffer, ImageOrientation::Right));
}
BENCHMARK(SceneFrame_TurnUpright)->Unit(benchmark::kMillisecond);

static void Photo_Encode(benchmark::State& state)
{
    auto buffer = PixelBuffer::create(photoWidth, photoHeight, PixelFormat::BGRA32);
    renderScene(*buffer, {});
    StillDescription still;
    still.model = "iPhone 14 Pro";
    for (auto _ : state) {
        auto data = state.range(0) == 0 ? encodeProcessedPhoto(*buffer, still, PhotoCodec::JPEG)
            : state.range(0) == 1       ? encodeProcessedPhoto(*buffer, still, PhotoCodec::HEVC)
                                        : encodeRawPhoto(*buffer, still);
        benchmark::DoNotOptimize(data);
    }
    state.SetLabel(state.range(0) == 0 ? "JPEG 12 MP" : state.range(0) == 1 ? "HEIC 12 MP" : "DNG 12 MP");
}
BENCHMARK(Photo_Encode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(smoke ? 1 : 3);
