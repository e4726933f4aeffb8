#pragma once
#include "platform/av/AssetWriterInput.h"
#include "platform/av/PixelBufferPool.h"

#include <memory>
#include <mutex>

namespace av {

// Appends pixel buffers to a video input; its pool gives buffers of the source attributes once writing started.
// Buffers are converted for the encoder during the append, so the caller may reuse or free them right after.
class AssetWriterInputPixelBufferAdaptor {
public:
    struct SourceAttributes {
        PixelFormat pixelFormat = PixelFormat::BGRA32;
        int width = 0;    // 0: the input's width
        int height = 0;   // 0: the input's height
    };

    static std::shared_ptr<AssetWriterInputPixelBufferAdaptor> create(std::shared_ptr<AssetWriterInput> input,
                                                                      SourceAttributes attributes = {});

    const std::shared_ptr<AssetWriterInput>& assetWriterInput() const { return m_input; }
    const SourceAttributes& sourceAttributes() const { return m_attributes; }
    // Null until the writer is writing.
    std::shared_ptr<PixelBufferPool> pixelBufferPool();
    bool appendPixelBuffer(const PixelBuffer& buffer, const MediaTime& presentationTime);

private:
    AssetWriterInputPixelBufferAdaptor(std::shared_ptr<AssetWriterInput> input, SourceAttributes attributes);
    std::shared_ptr<AssetWriterInput> m_input;
    SourceAttributes m_attributes;
    std::mutex m_mutex;                          // guards m_pool
    std::shared_ptr<PixelBufferPool> m_pool;
};

}
