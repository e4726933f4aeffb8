#pragma once
#include <cstdint>
#include <memory>

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

class GLProgram;

// A source for pixel bytes in memory: one plane in a GL format (BGRA unless told otherwise), or three planes of
// YUV 4:2:0 (Y at full size, U and V at half width and height) turned into RGB on the GPU. Uploads run on the
// processing queue, waiting; processData pushes the picture as one frame, dropping it while one is in flight.
// Nothing is uploaded or pushed while the application is not active.
class LumioRawDataInput : public LumioOutput {
public:
    static constexpr GLenum yuvPixelFormat = GLenum(-1000);

    ~LumioRawDataInput() override;

    void updateDataFromBytes(const uint8_t* bytes, Size size);
    void updateDataFromYBytes(const uint8_t* y, const uint8_t* u, const uint8_t* v, Size size);
    void processData();
    Size outputImageSize() const { return m_uploadedImageSize; }
    GLenum pixelFormat() const { return m_pixelFormat; }
    GLenum pixelType() const { return m_pixelType; }

protected:
    LumioRawDataInput(const uint8_t* bytes, Size size, GLenum pixelFormat = GL_BGRA_EXT,
                      GLenum pixelType = GL_UNSIGNED_BYTE);
    LumioRawDataInput(const uint8_t* y, const uint8_t* u, const uint8_t* v, Size size);

private:
    void uploadBytes(const uint8_t* bytes);
    void uploadYBytes(const uint8_t* y, const uint8_t* u, const uint8_t* v);
    void createYUVConversionFBO();
    void destroyYUVConversionFBO();
    void convertYUVToRGBOutput();

    Size m_uploadedImageSize;
    dispatch::Semaphore m_dataUpdateSemaphore{1};
    GLenum m_pixelFormat;
    GLenum m_pixelType = GL_UNSIGNED_BYTE;
    // Processing queue.
    std::shared_ptr<GLProgram> m_yuvConversionProgram;
    GLint m_yuvConversionPositionAttribute = 0;
    GLint m_yuvConversionTextureCoordinateAttribute = 1;
    GLint m_yuvConversionLuminanceTextureUniform = -1;
    GLint m_yuvConversionChrominance1TextureUniform = -1;
    GLint m_yuvConversionChrominance2TextureUniform = -1;
    GLFramebufferName m_yuvConversionFramebuffer;
    GLTextureName m_planeTextures[3];   // Y, U, V
    bool m_updateYUVFBO = false;
};
