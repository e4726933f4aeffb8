#pragma once
#include "platform/av/capture/device/CaptureHardware.h"
#include "tests/support/HangLimit.h"

#include <condition_variable>
#include <mutex>
#include <optional>

// The capture hardware with a camera slow to finish its photos, as on a busy machine: while installed, once hold()
// names a photo size, a photo's picture of that size is held back (the photo told captured, not yet delivered)
// until release(), or the hang limit. The camera's own frames and every other picture pass at once, but for a preview
// drawn at that size: a camera whose photos are no larger than its previews (1280 pixels on the long side) holds
// only photos of a larger resolution.
class HeldPhotoPictures : public av::CaptureHardware {
public:
    HeldPhotoPictures() : m_hardware(av::CaptureHardware::current()) { av::CaptureHardware::install(*this); }
    ~HeldPhotoPictures() override
    {
        release();
        av::CaptureHardware::install(m_hardware);
    }
    HeldPhotoPictures(const HeldPhotoPictures&) = delete;
    HeldPhotoPictures& operator=(const HeldPhotoPictures&) = delete;

    void hold(av::Dimensions photoSize)
    {
        std::lock_guard lock(m_mutex);
        m_photoSize = photoSize;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_photoSize.reset();
        m_changed.notify_all();
    }
    // A photo's picture waits to be drawn.
    bool holdsAPhoto() const
    {
        std::lock_guard lock(m_mutex);
        return m_held > 0;
    }

    av::PhoneModel model() override { return m_hardware.model(); }
    std::vector<std::shared_ptr<av::CaptureDevice>> videoDevices() override { return m_hardware.videoDevices(); }
    std::shared_ptr<av::CaptureDevice> microphone() override { return m_hardware.microphone(); }
    std::shared_ptr<const av::CameraSensor> sensor() override { return m_hardware.sensor(); }
    void renderScene(av::PixelBuffer& target, const av::SceneFrame& frame) override
    {
        {
            std::unique_lock lock(m_mutex);
            const auto held = [&] {
                return m_photoSize
                    && ((target.width() == m_photoSize->width && target.height() == m_photoSize->height)
                        || (target.width() == m_photoSize->height && target.height() == m_photoSize->width));
            };
            if (held()) {
                ++m_held;
                m_changed.wait_for(lock, hangLimitDuration, [&] { return !held(); });
                --m_held;
            }
        }
        m_hardware.renderScene(target, frame);
    }
    void renderScene(av::PixelBuffer& target, const av::SceneFrame& frame, ImageOrientation shownAs) override
    {
        m_hardware.renderScene(target, frame, shownAs);
    }
    std::vector<float> renderSceneDepth(int width, int height, const av::SceneFrame& frame) override
    {
        return m_hardware.renderSceneDepth(width, height, frame);
    }
    std::vector<uint8_t> renderSceneMatte(int width, int height, const av::SceneFrame& frame) override
    {
        return m_hardware.renderSceneMatte(width, height, frame);
    }
    std::shared_ptr<av::AudioBuffer> microphoneSound(int64_t first, size_t count, double rate) override
    {
        return m_hardware.microphoneSound(first, count, rate);
    }

private:
    av::CaptureHardware& m_hardware;
    mutable std::mutex m_mutex;   // guards the three below
    std::condition_variable m_changed;
    std::optional<av::Dimensions> m_photoSize;
    int m_held = 0;
};
