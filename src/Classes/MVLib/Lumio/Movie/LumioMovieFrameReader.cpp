/*
 * Holds the GL objects that read the graph's output back into pixel buffers: an offscreen drawing
 * that is remade on each resize, and a framebuffer made on the first read. Creating and deleting
 * them runs on the processing queue, which the owner's thread waits for.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieFrameReader.h"

#include "src/Classes/MVLib/Lumio/Core/LumioOffscreenDrawing.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferTexture.h"

LumioMovieFrameReader::LumioMovieFrameReader(Size size) { resize(size); }

LumioMovieFrameReader::~LumioMovieFrameReader()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        m_drawing.reset();
        if (m_readFramebuffer) {
            // The framebuffer is deleted with the image processing context current.
            LumioOpenGLESContext::useImageProcessingContext();
            m_readFramebuffer.reset();
        }
    });
}

void LumioMovieFrameReader::resize(Size size)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_size = size;
        m_drawing =
            std::make_unique<LumioOffscreenDrawing>(size, kLumioBGRASwizzlingFragmentShaderString, "LumioMovieWriter");
    });
}

void LumioMovieFrameReader::readInto(av::PixelBuffer& buffer)
{
    LumioOpenGLESContext::useImageProcessingContext();
    if (!m_readFramebuffer)
        m_readFramebuffer = GLFramebufferName::generate();
    // A frame of the movie's size is read as it stands; one of another size is drawn to the movie's size first.
    if (m_inputSize != m_size || !lumioReadTextureAsBGRAInto(m_inputTexture.name(), m_readFramebuffer.get(), buffer)) {
        m_drawing->draw(m_inputTexture.name());
        lumioReadFramebufferInto(buffer);
    }
}
