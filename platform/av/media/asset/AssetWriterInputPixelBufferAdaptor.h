#pragma once
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/codec/PixelBufferPool.h"

#include <memory>
#include <mutex>

namespace av {

// The buffers a pixel-buffer adaptor is given and its pool hands out.
struct PixelBufferAttributes {
    PixelFormat pixelFormat = PixelFormat::BGRA32;
    int width = 0;    // 0: the input's width
    int height = 0;   // 0: the input's height
};

// Appends pixel buffers to a video input; its pool gives buffers of the source attributes once writing started.
// Buffers are converted for the encoder during the append, so the caller may reuse or free them right after.
class AssetWriterInputPixelBufferAdaptor {
public:
    static std::shared_ptr<AssetWriterInputPixelBufferAdaptor> create(std::shared_ptr<AssetWriterInput> input,
                                                                      PixelBufferAttributes attributes = {});

    const std::shared_ptr<AssetWriterInput>& assetWriterInput() const { return m_input; }
    const PixelBufferAttributes& sourceAttributes() const { return m_attributes; }
    // Null until the writer is writing.
    std::shared_ptr<PixelBufferPool> pixelBufferPool();
    bool appendPixelBuffer(const PixelBuffer& buffer, const MediaTime& presentationTime);

private:
    AssetWriterInputPixelBufferAdaptor(std::shared_ptr<AssetWriterInput> input, PixelBufferAttributes attributes);
    std::shared_ptr<AssetWriterInput> m_input;
    PixelBufferAttributes m_attributes;
    std::mutex m_mutex;   // guards m_pool
    std::shared_ptr<PixelBufferPool> m_pool;
};

}
