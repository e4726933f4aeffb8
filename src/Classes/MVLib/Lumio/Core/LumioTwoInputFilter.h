#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// A one-pass filter with a second input ("inputImageTexture2" at "textureCoordinate2"): it draws once a frame
// has arrived on both inputs, or at once when a timed frame meets a still picture (indefinite time) on the other
// input. The first source to attach gets index 0, the next index 1. The output has the first input's size; the
// second input is sampled at the same normalised coordinates whatever its own size. Base of the blends.
class LumioTwoInputFilter : public LumioFilter {
public:
    void disableFirstFrameCheck();
    void disableSecondFrameCheck();
    void enableFirstFrameCheck();
    void enableSecondFrameCheck();

    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;
    void releaseInputTexturesIfNeeded() override;
    int nextAvailableTextureIndex() override;
    void setInputTexture(GLuint texture, int textureIndex) override;
    void setInputSize(Size size, int textureIndex) override;
    void setInputSizeIsTextureSize(int textureIndex) override;
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;
    Size rotatedSize(Size sizeToRotate, int textureIndex) override;
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex) override;

protected:
    // Both inputs are in: draws the output and tells the targets.
    virtual void drawBothInputsAtTime(const MediaTime& frameTime) { LumioFilter::newFrameReadyAtTime(frameTime, 0); }

    explicit LumioTwoInputFilter(const std::string& fragmentShader);
    LumioTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                        const std::vector<std::string>& extraAttributes = {});

    GLint m_filterSecondTextureCoordinateAttribute = 2;
    GLint m_filterInputTextureUniform2 = -1;
    LumioRotationMode m_inputRotation2 = LumioNoRotation;
    GLTextureView m_filterSourceTexture2;   // the second source's output, borrowed
    Size m_secondInputSize;                 // as turned by its rotation
    bool m_secondInputSizeIsTextureSize = false;
    MediaTime m_firstFrameTime = MediaTime::invalid();
    MediaTime m_secondFrameTime = MediaTime::invalid();
    bool m_hasSetFirstTexture = false;
    bool m_hasReceivedFirstFrame = false;
    bool m_hasReceivedSecondFrame = false;
    bool m_firstFrameCheckDisabled = false;
    bool m_secondFrameCheckDisabled = false;
    std::weak_ptr<LumioTextureDelegate> m_secondTextureDelegate;
};
