#include "platform/av/capture/AudioDataOutput.h"
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/device/CaptureHardware.h"
#include "tests/av/capture/CaptureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace audiodataoutputtests {

using namespace av;

namespace {

class AudioDataOutputTest : public capturefixtures::CaptureTest {};

class SoundRecorder : public AudioDataOutputDelegate {
public:
    void captureOutputDidOutputSampleBuffer(AudioDataOutput&, const std::shared_ptr<SampleBuffer>& sample,
                                            CaptureConnection&) override
    {
        buffers.push_back(sample);
    }
    size_t frames() const
    {
        size_t total = 0;
        for (const auto& buffer : buffers)
            total += buffer->numSamples();
        return total;
    }
    std::vector<std::shared_ptr<SampleBuffer>> buffers;   // main queue
};

double loudness(const AudioBuffer& audio)
{
    double sum = 0;
    for (int16_t sample : audio.samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / double(audio.samples.size()));
}

}

// The microphone is heard while the session runs with it: its sound arrives at the hardware's rate, each buffer
// starting where the one before ended, on the frames' clock, and it is not the same from one moment to the next.
TEST_F(AudioDataOutputTest, TheMicrophonesSoundComesAtItsRateWhileTheSessionRuns)
{
    auto output = AudioDataOutput::create();
    auto recorder = std::make_shared<SoundRecorder>();
    output->setSampleBufferDelegate(recorder, dispatch::mainQueue());
    auto running = capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {output});
    EXPECT_TRUE(recorder->buffers.empty());   // no microphone in the session yet
    dispatch::RunLoop::main().advance(0.5);
    EXPECT_TRUE(recorder->buffers.empty());

    auto microphone =
        CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio));
    ASSERT_TRUE(microphone.ok());
    running.session->addInput(*microphone);
    ASSERT_TRUE(output->connectionWithMediaType(MediaType::Audio));
    const double started = dispatch::RunLoop::main().now();
    dispatch::RunLoop::main().advance(2.0);
    dispatch::RunLoop::main().drain();

    const double rate = microphoneSampleRate();
    ASSERT_FALSE(recorder->buffers.empty());
    EXPECT_NEAR(double(recorder->frames()), 2.0 * rate, 1024);
    EXPECT_NEAR(recorder->buffers.front()->presentationTime().seconds(), started, 0.05);
    for (size_t i = 1; i < recorder->buffers.size(); ++i) {
        const SampleBuffer& before = *recorder->buffers[i - 1];
        EXPECT_EQ(recorder->buffers[i]->presentationTime(), before.presentationTime() + before.duration()) << i;
    }
    const AudioBuffer& first = *recorder->buffers.front()->audioBuffer();
    EXPECT_EQ(first.channels, 1);
    EXPECT_EQ(first.sampleRate, rate);
    EXPECT_GT(loudness(first), 1000);
    EXPECT_NE(first.samples, recorder->buffers[recorder->buffers.size() / 2]->audioBuffer()->samples);

    // Nothing is heard once the session stops, nor after the microphone has left it.
    running.session->stopRunning();
    const size_t heard = recorder->buffers.size();
    dispatch::RunLoop::main().advance(0.5);
    EXPECT_EQ(recorder->buffers.size(), heard);
    running.session->startRunning();
    running.session->removeInput(*microphone);
    dispatch::RunLoop::main().advance(0.5);
    EXPECT_EQ(recorder->buffers.size(), heard);
    running.session->stopRunning();
}

}
