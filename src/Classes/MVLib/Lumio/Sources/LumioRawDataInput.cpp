/*
 * Turns pixel bytes held in memory into the output texture that the graph reads, uploading on the
 * processing queue and waiting for it. Single-plane data is uploaded into the output texture
 * directly. YUV data goes into three luminance textures on units 4 to 6 and is drawn through the
 * conversion program into a framebuffer whose colour attachment is the output texture; that
 * framebuffer is rebuilt whenever the picture size changes. processData then tells each target the
 * size and that a frame is ready, with a one-count semaphore letting only one such push be
 * pending.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioRawDataInput.h"

#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferTexture.h"

namespace {

constexpr const char* kPlanarYUVConversionFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D luminanceTexture; uniform sampler2D chrominance1Texture; "
    "uniform sampler2D chrominance2Texture; void main() { mediump vec3 yuv; lowp vec3 rgb; "
    "yuv.x = texture2D(luminanceTexture, textureCoordinate).r; "
    "yuv.y = texture2D(chrominance1Texture, textureCoordinate).r - 0.5; "
    "yuv.z = texture2D(chrominance2Texture, textureCoordinate).r - 0.5; "
    "rgb = mat3( 1, 1, 1, 0, -.21482, 2.12798, 1.28033, -.38059, 0) * yuv; gl_FragColor = vec4(rgb, 1); }";

}

LumioRawDataInput::LumioRawDataInput(const uint8_t* bytes, Size size, GLenum pixelFormat, GLenum pixelType)
    : m_uploadedImageSize(size), m_pixelFormat(pixelFormat), m_pixelType(pixelType)
{
    uploadBytes(bytes);
}

// m_updateYUVFBO starts true so that the first YUV upload allocates the output texture at this
// size and builds the framebuffer.
LumioRawDataInput::LumioRawDataInput(const uint8_t* y, const uint8_t* u, const uint8_t* v, Size size)
    : m_uploadedImageSize(size), m_pixelFormat(yuvPixelFormat), m_updateYUVFBO(true)
{
    // The conversion program and its attribute and uniform locations are set up once here, before
    // the first upload, which draws with them.
    runSynchronouslyOnVideoProcessingQueue([this] {
        m_yuvConversionProgram = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
            kLumioVertexShaderString, kPlanarYUVConversionFragmentShaderString, {}, "LumioRawDataInput", __LINE__);
        m_yuvConversionPositionAttribute = m_yuvConversionProgram->attributeIndex("position");
        m_yuvConversionTextureCoordinateAttribute = m_yuvConversionProgram->attributeIndex("inputTextureCoordinate");
        m_yuvConversionLuminanceTextureUniform = m_yuvConversionProgram->uniformIndex("luminanceTexture");
        m_yuvConversionChrominance1TextureUniform = m_yuvConversionProgram->uniformIndex("chrominance1Texture");
        m_yuvConversionChrominance2TextureUniform = m_yuvConversionProgram->uniformIndex("chrominance2Texture");
    });
    uploadYBytes(y, u, v);
}

LumioRawDataInput::~LumioRawDataInput()
{
    // GL names are released on the processing queue, and the call waits, so this object outlives
    // the block.
    runSynchronouslyOnVideoProcessingQueue([this] {
        destroyYUVConversionFBO();
        for (GLTextureName& texture : m_planeTextures)
            texture.reset();
    });
}

void LumioRawDataInput::updateDataFromBytes(const uint8_t* bytes, Size size)
{
    m_uploadedImageSize = size;
    uploadBytes(bytes);
}

void LumioRawDataInput::updateDataFromYBytes(const uint8_t* y, const uint8_t* u, const uint8_t* v, Size size)
{
    // Only a new size forces the framebuffer and output storage to be rebuilt; same-size updates
    // reuse them.
    if (!(size == m_uploadedImageSize))
        m_updateYUVFBO = true;
    m_uploadedImageSize = size;
    uploadYBytes(y, u, v);
}

void LumioRawDataInput::uploadBytes(const uint8_t* bytes)
{
    // While the application is not active the bytes are dropped and the texture keeps its last
    // picture.
    if (!LumioOpenGLESContext::applicationIsActive())
        return;
    initializeOutputTextureIfNeeded();
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        const int width = int(m_uploadedImageSize.width), height = int(m_uploadedImageSize.height);
        if (m_pixelFormat == GL_BGRA_EXT && m_pixelType == GL_UNSIGNED_BYTE) {
            // Rows are taken as packed, width × 4 bytes apart.
            lumioUploadBGRA(bytes, width, height, size_t(width) * 4, m_outputTexture.name());
            return;
        }
        glBindTexture(GL_TEXTURE_2D, m_outputTexture.name());
        // Alignment 1 because rows are packed without padding, e.g. an RGB row 3 pixels wide is 9
        // bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(m_pixelFormat == GL_RGB ? GL_RGB : GL_RGBA), width, height, 0,
                     m_pixelFormat, m_pixelType, bytes);
    });
}

void LumioRawDataInput::uploadYBytes(const uint8_t* y, const uint8_t* u, const uint8_t* v)
{
    if (!LumioOpenGLESContext::applicationIsActive())
        return;
    initializeOutputTextureIfNeeded();
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        // Rebuilt before the planes are uploaded, so the draw below goes into output storage of
        // the current size.
        if (m_updateYUVFBO) {
            m_updateYUVFBO = false;
            destroyYUVConversionFBO();
            createYUVConversionFBO();
        }
        const int width = int(m_uploadedImageSize.width), height = int(m_uploadedImageSize.height);
        const uint8_t* planes[3] = {y, u, v};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int plane = 0; plane < 3; ++plane) {
            // Units 4 to 6 are the ones convertYUVToRGBOutput points the samplers at.
            glActiveTexture(GLenum(GL_TEXTURE4 + plane));
            if (!m_planeTextures[plane])
                m_planeTextures[plane] = createLinearClampedTexture();
            glBindTexture(GL_TEXTURE_2D, m_planeTextures[plane].get());
            // Chroma planes are half size by integer division: a 641 × 481 picture has 320 × 240 U
            // and V planes.
            const int planeWidth = plane == 0 ? width : width / 2, planeHeight = plane == 0 ? height : height / 2;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, planeWidth, planeHeight, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         planes[plane]);
        }
        convertYUVToRGBOutput();
    });
}

void LumioRawDataInput::createYUVConversionFBO()
{
    glActiveTexture(GL_TEXTURE1);
    m_yuvConversionFramebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, m_yuvConversionFramebuffer.get());
    glBindTexture(GL_TEXTURE_2D, m_outputTexture.name());
    // Null data only allocates the texture's storage at the picture size, so it can serve as the
    // colour attachment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_uploadedImageSize.width), GLsizei(m_uploadedImageSize.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_outputTexture.name(), 0);
    // Targets are told because the output texture's storage has just been replaced.
    notifyTargetsAboutNewOutputTexture();
}

void LumioRawDataInput::destroyYUVConversionFBO()
{
    if (!m_yuvConversionFramebuffer)
        return;
    // The context is made current before the framebuffer name is released.
    LumioOpenGLESContext::useImageProcessingContext();
    m_yuvConversionFramebuffer.reset();
}

void LumioRawDataInput::convertYUVToRGBOutput()
{
    LumioOpenGLESContext::setActiveShaderProgram(m_yuvConversionProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, m_yuvConversionFramebuffer.get());
    glViewport(0, 0, GLsizei(m_uploadedImageSize.width), GLsizei(m_uploadedImageSize.height));
    // Cleared to opaque black before the full-frame draw.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLint uniforms[3] = {m_yuvConversionLuminanceTextureUniform, m_yuvConversionChrominance1TextureUniform,
                               m_yuvConversionChrominance2TextureUniform};
    for (int plane = 0; plane < 3; ++plane) {
        glActiveTexture(GLenum(GL_TEXTURE4 + plane));
        glBindTexture(GL_TEXTURE_2D, m_planeTextures[plane].get());
        glUniform1i(uniforms[plane], 4 + plane);
    }
    lumioDrawFullQuad(m_yuvConversionPositionAttribute, m_yuvConversionTextureCoordinateAttribute);
}

void LumioRawDataInput::processData()
{
    // wait(0) does not block: if the previous push has not signalled yet, this frame is dropped.
    if (!LumioOpenGLESContext::applicationIsActive() || !m_dataUpdateSemaphore.wait(0))
        return;
    // The block holds a strong reference so the source lives until the push has finished and the
    // semaphore is signalled.
    auto self = shared_from_this();
    runAsynchronouslyOnVideoProcessingQueue([this, self] {
        for (size_t i = 0; i < m_targets.size(); ++i) {
            m_targets[i]->setInputSize(m_uploadedImageSize, m_targetTextureIndices[i]);
            // An invalid time marks the frame as having no time of its own.
            m_targets[i]->newFrameReadyAtTime(MediaTime::invalid(), m_targetTextureIndices[i]);
        }
        m_dataUpdateSemaphore.signal();
    });
}
