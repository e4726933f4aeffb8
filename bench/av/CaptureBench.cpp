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

// Width, height, and the lens's defocus in hundredths (a front camera of fixed focus shows its scene soft).
static void SceneFrame_Render(benchmark::State& state)
{
    auto buffer = PixelBuffer::create(int(state.range(0)), int(state.range(1)), PixelFormat::BGRA32);
    SceneFrame frame;
    frame.exposure.defocus = float(state.range(2)) / 100;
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
            b->Args({photoWidth, photoHeight, 0})->Args({photoWidth, photoHeight, 30});
        else
            b->Args({1280, 720, 0})
                ->Args({1920, 1080, 0})
                ->Args({4032, 3024, 0})
                ->Args({1280, 960, 30})
                ->Args({4032, 3024, 30});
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
