/*
 * Wraps a libswresample context. create checks both formats, builds default channel layouts for
 * the two channel counts, then allocates and initialises the context and hands it to an object
 * that frees it on destruction. convert and outputCapacity pass straight through, so samples the
 * context holds back stay inside it until a later convert or a flush with null input delivers
 * them.
 */
#include "platform/av/media/codec/AudioResampler.h"

#include "platform/av/media/codec/FFmpegSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace av {

Result<std::unique_ptr<AudioResampler>> AudioResampler::create(Format input, Format output)
{
    // A zero or negative rate or channel count is refused before anything is allocated.
    if (input.sampleRate <= 0 || output.sampleRate <= 0 || input.channels <= 0 || output.channels <= 0)
        return makeError("audio format without a sample rate or channels");
    AVChannelLayout inputLayout, outputLayout;
    av_channel_layout_default(&inputLayout, input.channels);
    av_channel_layout_default(&outputLayout, output.channels);
    SwrContext* context = nullptr;
    int status = swr_alloc_set_opts2(&context, &outputLayout, output.sampleFormat, output.sampleRate, &inputLayout,
                                     input.sampleFormat, input.sampleRate, 0, nullptr);
    // The layouts are released before the status is checked, so no failure path leaves them
    // behind.
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (status >= 0)
        status = swr_init(context);
    // Either allocation or initialisation failing frees whatever context was made before the error
    // is returned.
    if (status < 0) {
        swr_free(&context);
        return ffmpeg::error("cannot convert audio", status);
    }
    return std::unique_ptr<AudioResampler>(new AudioResampler(input, output, context));
}

AudioResampler::AudioResampler(Format input, Format output, SwrContext* context)
    : m_input(input), m_output(output), m_context(context)
{
}

AudioResampler::~AudioResampler() { swr_free(&m_context); }

int AudioResampler::outputCapacity(int inputFrames) const { return swr_get_out_samples(m_context, inputFrames); }

int AudioResampler::convert(const uint8_t* const* input, int inputFrames, uint8_t* const* output, int capacity)
{
    return swr_convert(m_context, const_cast<uint8_t**>(output), capacity, const_cast<const uint8_t**>(input),
                       inputFrames);
}

}
