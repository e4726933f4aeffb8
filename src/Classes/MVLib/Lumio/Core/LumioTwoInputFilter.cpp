/*
 * Adds a second input to the one-pass filter and decides when a pair of frames is complete.
 * Sources attach by index (0 first, then 1) through nextAvailableTextureIndex, setInputTexture,
 * setInputSize and setTextureDelegate. Each newFrameReadyAtTime marks its side as received, and
 * once the pair is complete or a timed frame meets a still, it calls drawBothInputsAtTime, which
 * by default runs the base filter's frame path into renderToTextureWithVertices. The per-side
 * frame checks, changed on the processing queue, let one input stop waiting for the other.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexelSampling.h"

namespace {

// Puts the second coordinate ahead of any extra attributes handed to the base program.
std::vector<std::string> withSecondCoordinate(std::vector<std::string> attributes)
{
    attributes.insert(attributes.begin(), "inputTextureCoordinate2");
    return attributes;
}

}

LumioTwoInputFilter::LumioTwoInputFilter(const std::string& fragmentShader)
    : LumioTwoInputFilter(kLumioTwoInputTextureVertexShaderString, fragmentShader)
{
}

LumioTwoInputFilter::LumioTwoInputFilter(const std::string& vertexShader, const std::string& fragmentShader,
                                         const std::vector<std::string>& extraAttributes)
    : LumioFilter(vertexShader, fragmentShader, withSecondCoordinate(extraAttributes))
{
    // Looked up once the base constructor has built the program; every render reuses these
    // indices.
    m_filterSecondTextureCoordinateAttribute = GLint(m_filterProgram->attributeIndex("inputTextureCoordinate2"));
    m_filterInputTextureUniform2 = m_filterProgram->uniformIndex("inputImageTexture2");
}

void LumioTwoInputFilter::disableFirstFrameCheck()
{
    // Set on the processing queue and waited for, so the change is in place when this returns.
    runSynchronouslyOnVideoProcessingQueue([this] { m_firstFrameCheckDisabled = true; });
}

void LumioTwoInputFilter::disableSecondFrameCheck()
{
    runSynchronouslyOnVideoProcessingQueue([this] { m_secondFrameCheckDisabled = true; });
}

void LumioTwoInputFilter::enableFirstFrameCheck()
{
    runSynchronouslyOnVideoProcessingQueue([this] { m_firstFrameCheckDisabled = false; });
}

void LumioTwoInputFilter::enableSecondFrameCheck()
{
    runSynchronouslyOnVideoProcessingQueue([this] { m_secondFrameCheckDisabled = false; });
}

void LumioTwoInputFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                      GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    prepareFirstPass();
    const GLfloat* secondCoordinates = textureCoordinatesForRotation(m_inputRotation2);
    // Each input gets nearest sampling only when this draw lays its texels one to one on the
    // output; otherwise 0 is passed and that input keeps its filters. The object lives to the end
    // of the method, so the filters come back after the draw.
    const LumioNearestSampling sampling({drawsTexelsOneToOne(vertices, textureCoordinates, m_inputRotation,
                                                             m_inputTextureSize, m_inputSizeIsTextureSize)
                                             ? sourceTexture
                                             : 0,
                                         drawsTexelsOneToOne(vertices, secondCoordinates, m_inputRotation2,
                                                             m_secondInputSize, m_secondInputSizeIsTextureSize)
                                             ? m_filterSourceTexture2.name()
                                             : 0});
    // Unit 3 for the second input keeps it apart from unit 1, where the nearest-sampling scope
    // binds its textures.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, m_filterSourceTexture2.name());
    glUniform1i(m_filterInputTextureUniform2, 3);
    // The second coordinates follow the second input's own rotation, not the first's.
    glVertexAttribPointer(GLuint(m_filterSecondTextureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0,
                          secondCoordinates);
    drawQuad(m_filterPositionAttribute, m_filterTextureCoordinateAttribute, vertices, textureCoordinates,
             m_filterInputTextureUniform, sourceTexture, 2);
}

void LumioTwoInputFilter::releaseInputTexturesIfNeeded()
{
    // Without a pending conserve request nothing is given back.
    if (!m_shouldConserveMemoryForNextFrame)
        return;
    // An input drawn again without a new frame of its own (a still opposite timed frames, or one the other input
    // does not wait for) is still in use: given back, its texture would go to the pool and the next chain would draw
    // its own frame into it.
    if (!m_firstFrameTime.isIndefinite() && !m_firstFrameCheckDisabled) {
        if (std::shared_ptr<LumioTextureDelegate> first = m_firstTextureDelegate.lock())
            first->textureNoLongerNeededForTarget(*this);
    }
    if (!m_secondFrameTime.isIndefinite() && !m_secondFrameCheckDisabled) {
        if (std::shared_ptr<LumioTextureDelegate> second = m_secondTextureDelegate.lock())
            second->textureNoLongerNeededForTarget(*this);
    }
    m_shouldConserveMemoryForNextFrame = false;
}

int LumioTwoInputFilter::nextAvailableTextureIndex()
{
    // Read on the processing queue: 0 until a first texture is set, then 1, so the next source to
    // attach lands on index 1.
    return readOnVideoProcessingQueue([&] { return m_hasSetFirstTexture ? 1 : 0; });
}

void LumioTwoInputFilter::setInputTexture(GLuint texture, int textureIndex)
{
    if (textureIndex == 0) {
        m_filterSourceTexture = GLTextureView(texture);
        m_hasSetFirstTexture = true;
    } else {
        m_filterSourceTexture2 = GLTextureView(texture);
    }
}

void LumioTwoInputFilter::setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex)
{
    if (textureIndex == 0) {
        // A source detaching from index 0 (its reset ends with no delegate) frees the index for the next one.
        if (delegate.expired())
            m_hasSetFirstTexture = false;
        m_firstTextureDelegate = std::move(delegate);
    } else {
        m_secondTextureDelegate = std::move(delegate);
    }
}

void LumioTwoInputFilter::setInputSize(Size size, int textureIndex)
{
    // The second input's size is stored already rotated, and a new size clears its texture-size
    // flag until setInputSizeIsTextureSize(1) sets it again.
    if (textureIndex != 0) {
        m_secondInputSize = rotatedSize(size, textureIndex);
        m_secondInputSizeIsTextureSize = false;
        return;
    }
    LumioFilter::setInputSize(size, textureIndex);
    // An empty size on index 0 frees that index, as a detaching source does.
    if (size == Size{})
        m_hasSetFirstTexture = false;
}

void LumioTwoInputFilter::setInputSizeIsTextureSize(int textureIndex)
{
    if (textureIndex == 0)
        LumioFilter::setInputSizeIsTextureSize(textureIndex);
    else
        m_secondInputSizeIsTextureSize = true;
}

void LumioTwoInputFilter::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    if (textureIndex == 0)
        m_inputRotation = rotation;
    else
        m_inputRotation2 = rotation;
}

Size LumioTwoInputFilter::rotatedSize(Size sizeToRotate, int textureIndex)
{
    return lumioRotatedSize(sizeToRotate, textureIndex == 0 ? m_inputRotation : m_inputRotation2);
}

void LumioTwoInputFilter::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    // Set from the target count on every call, a dropped frame included.
    m_outputTextureRetainCount = m_targets.size();
    // Both already in: an update loop brought this frame back; drop it.
    if (m_hasReceivedFirstFrame && m_hasReceivedSecondFrame)
        return;
    // True when this frame has a time and the other side's last frame was a still.
    bool timedFrameOppositeAStill = false;
    if (textureIndex == 0) {
        m_hasReceivedFirstFrame = true;
        m_firstFrameTime = frameTime;
        // With the other side's check off, this side's frame alone completes the pair.
        if (m_secondFrameCheckDisabled)
            m_hasReceivedSecondFrame = true;
        timedFrameOppositeAStill = !frameTime.isIndefinite() && m_secondFrameTime.isIndefinite();
    } else {
        m_hasReceivedSecondFrame = true;
        m_secondFrameTime = frameTime;
        if (m_firstFrameCheckDisabled)
            m_hasReceivedFirstFrame = true;
        timedFrameOppositeAStill = !frameTime.isIndefinite() && m_firstFrameTime.isIndefinite();
    }
    // Example: a still arrives on index 1 with indefinite time, then timed frames arrive on index
    // 0. The first of them completes the pair, and each later one draws alone because the other
    // side's time is indefinite. Both flags are reset after each draw, so the next pair starts
    // empty.
    if ((m_hasReceivedFirstFrame && m_hasReceivedSecondFrame) || timedFrameOppositeAStill) {
        drawBothInputsAtTime(frameTime);
        m_hasReceivedFirstFrame = false;
        m_hasReceivedSecondFrame = false;
    }
}
