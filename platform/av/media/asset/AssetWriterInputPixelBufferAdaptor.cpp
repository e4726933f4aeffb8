/*
 * Wraps a video input so pixel buffers can be appended to it, and offers a pool of buffers with
 * the adaptor's source attributes. The pool is made lazily, under the adaptor's mutex, the first
 * time it is asked for while the input is ready. Appends go straight to the input.
 */
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"

namespace av {

std::shared_ptr<AssetWriterInputPixelBufferAdaptor>
AssetWriterInputPixelBufferAdaptor::create(std::shared_ptr<AssetWriterInput> input, PixelBufferAttributes attributes)
{
    if (!input || input->mediaType() != MediaType::Video)
        return nullptr;
    // A nonpositive width or height replaces both with the input's, so {BGRA32, 0, 720} becomes
    // the input's full size.
    if (attributes.width <= 0 || attributes.height <= 0) {
        attributes.width = input->videoSettings().width;
        attributes.height = input->videoSettings().height;
    }
    return std::shared_ptr<AssetWriterInputPixelBufferAdaptor>(
        new AssetWriterInputPixelBufferAdaptor(std::move(input), attributes));
}

AssetWriterInputPixelBufferAdaptor::AssetWriterInputPixelBufferAdaptor(std::shared_ptr<AssetWriterInput> input,
                                                                       PixelBufferAttributes attributes)
    : m_input(std::move(input)), m_attributes(attributes)
{
}

std::shared_ptr<PixelBufferPool> AssetWriterInputPixelBufferAdaptor::pixelBufferPool()
{
    std::lock_guard lock(m_mutex);
    if (!m_pool && m_input->isReadyForMoreMediaData())
        m_pool = PixelBufferPool::create(m_attributes.width, m_attributes.height, m_attributes.pixelFormat);
    return m_pool;
}

bool AssetWriterInputPixelBufferAdaptor::appendPixelBuffer(const PixelBuffer& buffer, const MediaTime& presentationTime)
{
    return m_input->appendPixelBuffer(buffer, presentationTime);
}

}
