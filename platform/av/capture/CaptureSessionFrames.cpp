#include "platform/av/capture/CaptureSessionFrames.h"

#include <algorithm>
#include <cmath>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/FrameClock.h"
#include "platform/av/capture/PreviewLayer.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureHardware.h"
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/av/media/codec/PixelBufferPool.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

namespace av {

namespace {

// Preview-only frames are rendered at most this long on their longer side.
constexpr int previewLongSide = 1280;
// Frames drawn for the preview alone beside a video-data output, at most this many a second (a screen's rate).
constexpr double previewRate = 60;
// How far the sensor's read-out may fall behind (its thread waiting for a core) and still catch up, drawing the
// frames of that time late rather than losing them: the frames of this long, and at least three. Further behind,
// frames are lost. Frames not yet drawn hold no buffer, so a loaded machine's stalls of a few scheduler periods
// cost no memory and no frame.
constexpr double catchUpSeconds = 0.25;
int maximumRendersPending(const MediaTime& frameDuration)
{
    return std::max(3, int(std::ceil(catchUpSeconds / frameDuration.seconds())));
}
// One frame of the sensor: its number, presentation time and the scene's time in it.
struct SensorFrame {
    int64_t number;
    MediaTime time;
    double sceneTime;
};
// What the sensor's frame buffers may hold at once; a frame that would need more is lost.
constexpr size_t maximumFrameMemory = size_t(400) << 20;

PixelFormat pixelFormatOf(uint32_t fourCC)
{
    switch (fourCC) {
    case pixelformat::BiPlanar420FullRange: return PixelFormat::BiPlanar420FullRange;
    case pixelformat::BiPlanar420VideoRange: return PixelFormat::BiPlanar420VideoRange;
    default: return PixelFormat::BGRA32;
    }
}

}

struct CaptureSessionFrames::Consumers {
    std::vector<std::pair<std::shared_ptr<VideoDataOutput>, std::shared_ptr<CaptureConnection>>> outputs;
    std::vector<std::shared_ptr<PreviewLayer>> layers;
    bool empty() const { return outputs.empty() && layers.empty(); }
};

CaptureSessionFrames::CaptureSessionFrames(Graph graph)
    : m_graph(std::move(graph)),
      m_captureQueue(dispatch::SerialQueue::create("com.zentrix.av.capture")),
      m_planarConverter(std::make_unique<FrameScaler>())
{
}

CaptureSessionFrames::~CaptureSessionFrames()
{
    if (m_timer)
        m_timer->invalidate();
}

void CaptureSessionFrames::startLocked(std::weak_ptr<const void> owner)
{
    if (m_timer)
        return;
    m_device = m_graph.videoDevice();
    if (!m_device)
        return;
    m_owner = std::move(owner);
    m_duration = m_device->activeVideoMinFrameDuration();
    m_start = dispatch::RunLoop::main().now();
    m_lastFrameIndex = -1;
    m_timer = FrameClock::start(m_duration.seconds(), [this, owner = m_owner] {
        // The session holds this: while it lives, so does this.
        if (auto alive = owner.lock())
            tick();
    });
}

void CaptureSessionFrames::stopLocked()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    m_device.reset();
    ++m_generation;
}

void CaptureSessionFrames::waitForRenders()
{
    if (!m_captureQueue->isCurrent())
        m_captureQueue->sync([] {});
}

void CaptureSessionFrames::tick()
{
    std::shared_ptr<CaptureDevice> device;
    Consumers consumers;
    MediaTime duration;
    uint64_t generation;
    std::vector<MediaTime> missedTimes;
    std::vector<SensorFrame> frames;
    {
        std::lock_guard lock(m_graph.mutex);
        if (!m_timer || !m_device)
            return;
        // A new frame rate takes effect from the next frame.
        if (m_device->activeVideoMinFrameDuration() != m_duration) {
            stopLocked();
            startLocked(m_owner);
            return;
        }
        device = m_device;
        const double now = dispatch::RunLoop::main().now();
        const int64_t index = std::llround((now - m_start) / m_duration.seconds());
        // A firing that comes early after a late one finds the frame of its time already made: the sensor makes
        // each frame once, so no two frames share a time.
        if (index <= m_lastFrameIndex)
            return;
        const MediaTime start = MediaTime::makeWithSeconds(m_start, 1000000000).convertScale(m_duration.timescale);
        // The sensor made the frames of the firings that came late too: the last few are read out now, at their
        // own times; those of a longer stall are frames nobody took: dropped.
        for (int64_t missed = m_lastFrameIndex + 1; m_lastFrameIndex >= 0 && missed < index; ++missed) {
            const MediaTime time = start + m_duration.multiply(int32_t(missed));
            if (index - missed > maximumRendersPending(m_duration))
                missedTimes.push_back(time);
            else
                frames.push_back({m_frameCount++, time, m_start + double(missed) * m_duration.seconds()});
        }
        frames.push_back({m_frameCount++, start + m_duration.multiply(int32_t(index)), now});
        m_lastFrameIndex = index;
        duration = m_duration;
        generation = m_generation;
        for (const auto& connection : m_graph.connections) {
            if (!connection->isEnabled() || connection->mediaType() != MediaType::Video)
                continue;
            if (auto* layer = connection->videoPreviewLayer()) {
                for (const auto& weak : m_graph.layers)
                    if (auto locked = weak.lock(); locked.get() == layer)
                        consumers.layers.push_back(locked);
            } else if (auto* output = dynamic_cast<VideoDataOutput*>(connection->output())) {
                consumers.outputs.emplace_back(std::static_pointer_cast<VideoDataOutput>(output->shared_from_this()),
                                               connection);
            }
        }
    }
    if (consumers.empty())
        return;
    for (const MediaTime& missed : missedTimes)
        for (const auto& [output, connection] : consumers.outputs)
            output->dropFrame(missed, duration, DroppedFrameReason::Discontinuity, connection);
    for (const SensorFrame& frame : frames) {
        if (dispatch::RunLoop::main().usesManualClock()) {
            produceFrame(device, consumers, frame.number, frame.time, duration, frame.sceneTime);
            continue;
        }
        if (++m_rendersPending > maximumRendersPending(duration)) {
            // The sensor's read-out is that far behind: this frame is lost.
            --m_rendersPending;
            for (const auto& [output, connection] : consumers.outputs)
                output->dropFrame(frame.time, duration, DroppedFrameReason::Discontinuity, connection);
            continue;
        }
        m_captureQueue->async([this, owner = m_owner, device, consumers, frame, duration, generation] {
            auto alive = owner.lock();
            if (!alive)
                return;
            bool current;
            {
                std::lock_guard lock(m_graph.mutex);
                current = generation == m_generation;
            }
            if (current)
                produceFrame(device, consumers, frame.number, frame.time, duration, frame.sceneTime);
            --m_rendersPending;
        });
    }
}

std::shared_ptr<PixelBuffer> CaptureSessionFrames::takeFrameBuffer(int width, int height, PixelFormat format,
                                                                   bool forPreview)
{
    // The sensor's buffers: enough for the consumers' queues (the frames an output keeps for a delegate that is
    // behind, and those its writer's coders hold), bounded in memory.
    const size_t buffers = std::clamp<size_t>(maximumFrameMemory / (size_t(width) * size_t(height) * 4), 4, 128);
    std::lock_guard lock(m_graph.mutex);
    std::shared_ptr<PixelBufferPool>& pool = forPreview ? m_previewPool
        : format == PixelFormat::BGRA32                 ? m_framePool
                                                        : m_planarPool;
    if (!pool || pool->width() != width || pool->height() != height || pool->pixelFormat() != format)
        pool = PixelBufferPool::create(width, height, format, buffers);
    return pool ? pool->createPixelBufferWithThreshold(buffers) : nullptr;
}

void CaptureSessionFrames::produceFrame(const std::shared_ptr<CaptureDevice>& device, const Consumers& consumers,
                                        int64_t number, MediaTime presentationTime, MediaTime duration,
                                        double sceneTime)
{
    auto format = device->activeFormat();
    if (!format)
        return;
    const Dimensions sensor = format->dimensions();
    const SceneFrame scene{sceneTime, number, device->position(), device->currentExposure(), true};
    std::shared_ptr<const PixelBuffer> sensorFrame;
    for (const auto& [output, connection] : consumers.outputs) {
        // A frame the output would drop is reported as dropped without being drawn.
        if (!output->wantsFrame(duration)) {
            output->dropFrame(presentationTime, duration, DroppedFrameReason::FrameWasLate, connection);
            continue;
        }
        const ImageOrientation shownAs = connection->frameOrientation();
        const bool swaps = orientationSwapsAxes(shownAs);
        const int width = swaps ? sensor.height : sensor.width, height = swaps ? sensor.width : sensor.height;
        auto frame = takeFrameBuffer(width, height, PixelFormat::BGRA32, false);
        const PixelFormat wanted = pixelFormatOf(output->videoPixelFormat());
        auto planar = wanted == PixelFormat::BGRA32 || !frame ? frame : takeFrameBuffer(width, height, wanted, false);
        if (!frame || !planar) {
            // Every buffer of the sensor is still held downstream: the frame is lost.
            output->dropFrame(presentationTime, duration, DroppedFrameReason::OutOfBuffers, connection);
            continue;
        }
        CaptureHardware::current().renderScene(*frame, scene, shownAs);
        // The preview shares a frame it can show as it is; a larger one would make every redraw turn and copy
        // more pixels than a screen has.
        if (shownAs == ImageOrientation::Up && std::max(frame->width(), frame->height()) <= previewLongSide)
            sensorFrame = frame;
        if (planar != frame) {
            if (auto converted = m_planarConverter->convert(*frame, *planar); !converted) {
                zlog::error("capture session: a frame could not be converted: ", converted.error().message);
                output->dropFrame(presentationTime, duration, DroppedFrameReason::Discontinuity, connection);
                continue;
            }
        }
        output->deliverFrame(planar, presentationTime, duration, connection);
    }
    if (consumers.layers.empty())
        return;
    if (!sensorFrame) {
        // A preview of its own, in the sensor's layout; next to a fast output, at most at the screen's rate.
        if (!consumers.outputs.empty() && sceneTime - m_lastPreviewTime < 1.0 / previewRate - 1e-6)
            return;
        m_lastPreviewTime = sceneTime;
        const double scale = std::min(1.0, double(previewLongSide) / std::max(sensor.width, sensor.height));
        auto preview = takeFrameBuffer(std::max(2, int(sensor.width * scale)), std::max(2, int(sensor.height * scale)),
                                       PixelFormat::BGRA32, true);
        if (!preview)
            return;
        CaptureHardware::current().renderScene(*preview, scene);
        sensorFrame = preview;
    }
    for (const auto& layer : consumers.layers)
        layer->showFrame(sensorFrame, presentationTime);
}

}
