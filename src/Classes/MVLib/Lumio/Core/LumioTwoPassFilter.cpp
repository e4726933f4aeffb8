/*
 * Runs two shader programs in turn: the base filter's first pass draws into a plain texture, and a
 * second program samples that texture into the framebuffer the targets read. Each pass has its own
 * framebuffer, made on demand when bound, and its own table of uniform callbacks, replayed before
 * that pass draws. Capture preparation changes only the second framebuffer's texture; the first
 * pass's texture goes back to the shared pool when memory is to be conserved or the filter is torn
 * down.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassFilter.h"

#include "platform/gl/GLCacheTexture.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexelSampling.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexturePool.h"

LumioTwoPassFilter::LumioTwoPassFilter(const std::string& firstStageVertexShader,
                                       const std::string& firstStageFragmentShader,
                                       const std::string& secondStageVertexShader,
                                       const std::string& secondStageFragmentShader)
    : LumioFilter(firstStageVertexShader, firstStageFragmentShader)
{
    // Runs synchronously on the processing queue, so the references captured by [&] stay valid
    // while it runs.
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_secondFilterProgram = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
            secondStageVertexShader, secondStageFragmentShader, {}, __FILE__, __LINE__);
        m_secondFilterPositionAttribute = GLint(m_secondFilterProgram->attributeIndex("position"));
        m_secondFilterTextureCoordinateAttribute =
            GLint(m_secondFilterProgram->attributeIndex("inputTextureCoordinate"));
        m_secondFilterInputTextureUniform = m_secondFilterProgram->optionalUniformIndex("inputImageTexture");
        m_secondFilterInputTextureUniform2 = m_secondFilterProgram->optionalUniformIndex("inputImageTexture2");
    });
}

LumioTwoPassFilter::LumioTwoPassFilter(const std::string& firstStageFragmentShader,
                                       const std::string& secondStageFragmentShader)
    : LumioTwoPassFilter(kLumioVertexShaderString, firstStageFragmentShader, kLumioVertexShaderString,
                         secondStageFragmentShader)
{
}

LumioTwoPassFilter::~LumioTwoPassFilter()
{
    // Qualified calls, so this class's own teardown runs rather than an override.
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioTwoPassFilter::destroyFilterFBO();
        LumioTwoPassFilter::deleteOutputTexture();
    });
}

void LumioTwoPassFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                     GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    // Monochrome input skips the first pass; the second pass then reads the source texture
    // directly.
    if (!m_currentlyReceivingMonochromeInput)
        LumioFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);

    LumioOpenGLESContext::setActiveShaderProgram(m_secondFilterProgram);
    // Units 2 and 3 are emptied so that no texture bound during the first pass stays on them for
    // the second program.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    setSecondFilterFBO();
    // Replays the second program's stored uniform callbacks before it draws.
    setUniformsForProgramAtIndex(1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The first pass applied the rotation: the second samples its result unrotated.
    if (m_currentlyReceivingMonochromeInput) {
        drawQuad(m_secondFilterPositionAttribute, m_secondFilterTextureCoordinateAttribute, vertices,
                 textureCoordinates, m_secondFilterInputTextureUniform, sourceTexture, 3);
    } else {
        // Nearest sampling of the first-pass texture only when the second stage reads at texel
        // centres and the quad is the full-image one; otherwise 0 leaves linear filtering.
        const LumioNearestSampling sampling(
            {secondPassReadsAtTexelCentres() && vertices == imageVertices() ? m_outputTexture.name() : 0});
        drawQuad(m_secondFilterPositionAttribute, m_secondFilterTextureCoordinateAttribute, vertices,
                 textureCoordinatesForRotation(LumioNoRotation), m_secondFilterInputTextureUniform,
                 m_outputTexture.name(), 3);
    }

    // Once the second pass has drawn, neither the source's texture nor the first-pass texture is
    // needed: the source is told, the first framebuffer goes, and its texture returns to the pool
    // for the next filter of that size.
    if (m_shouldConserveMemoryForNextFrame) {
        if (std::shared_ptr<LumioTextureDelegate> source = m_firstTextureDelegate.lock())
            source->textureNoLongerNeededForTarget(*this);
        m_filterFramebuffer.reset();
        lumiotexturepool::keep(m_outputTexture.take());
        m_shouldConserveMemoryForNextFrame = false;
    }
}

void LumioTwoPassFilter::createFirstFilterFBO(Size size)
{
    // The first pass draws into a plain texture whatever the preparation.
    createFramebuffer(m_filterFramebuffer, m_outputTexture, size, false, __FILE__);
}

void LumioTwoPassFilter::setFilterFBO()
{
    // Makes the first framebuffer when needed, at the size bindFramebuffer asks for.
    bindFramebuffer(m_filterFramebuffer, [this](Size size) { createFirstFilterFBO(size); });
}

void LumioTwoPassFilter::setSecondFilterFBO()
{
    bindFramebuffer(m_secondFilterFramebuffer, [this](Size size) { createFilterFBOofSize(size); });
}

void LumioTwoPassFilter::setOutputFBO() { setSecondFilterFBO(); }

// Ignores the size it is given and builds at sizeOfFBO(); the first framebuffer is made only if it
// is missing, so an existing first target is kept.
void LumioTwoPassFilter::createFilterFBOofSize(Size)
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        if (!m_filterFramebuffer)
            createFirstFilterFBO(sizeOfFBO());
        createSecondFilterFBOofSize(sizeOfFBO());
    });
}

void LumioTwoPassFilter::createSecondFilterFBOofSize(Size currentFBOSize)
{
    // Only the second framebuffer's texture follows the capture preparation, since the targets
    // read the second pass.
    createFramebuffer(m_secondFilterFramebuffer, m_secondFilterOutputTexture, currentFBOSize, m_preparedToCaptureImage,
                      __FILE__);
}

void LumioTwoPassFilter::destroyFilterFBO()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        m_filterFramebuffer.reset();
        m_secondFilterFramebuffer.reset();
        releasePixelBufferRenderTexture(m_secondFilterOutputTexture);
    });
}

void LumioTwoPassFilter::deleteOutputTexture()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        // The first texture always goes to the pool; the second goes only when it was not made for
        // capture.
        lumiotexturepool::keep(m_outputTexture.take());
        if (!m_preparedToCaptureImage)
            lumiotexturepool::keep(m_secondFilterOutputTexture.take());
    });
}

void LumioTwoPassFilter::recreateFilterFBO()
{
    // Clears the cached maximum output size, then drops both framebuffers and both textures, so
    // the next bind builds them afresh.
    m_cachedMaximumOutputSize = {};
    destroyFilterFBO();
    deleteOutputTexture();
}

void LumioTwoPassFilter::prepareForImageCapture()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        if (m_preparedToCaptureImage)
            return;
        // As for one pass: a second framebuffer drawn so far goes with its plain texture.
        LumioOpenGLESContext::useImageProcessingContext();
        // Dropping the framebuffer and its texture makes the next bind of the second framebuffer
        // create them with the capture flag set.
        m_secondFilterFramebuffer.reset();
        m_preparedToCaptureImage = true;
        m_secondFilterOutputTexture.reset();
    });
}

void LumioTwoPassFilter::setAndExecuteUniformStateCallbackAtIndex(GLint uniform,
                                                                  const std::shared_ptr<GLProgram>& program,
                                                                  std::function<void()> callback)
{
    // Any program other than the first files its callback in the second table. A callback for the
    // same uniform replaces the earlier one, and the new one runs at once.
    if (program == m_filterProgram)
        m_uniformStateRestorationBlocks[uniform] = callback;
    else
        m_secondProgramUniformStateRestorationBlocks[uniform] = callback;
    callback();
}

void LumioTwoPassFilter::setUniformsForProgramAtIndex(unsigned programIndex)
{
    // Index 0 replays the first program's callbacks; any other index replays the second's.
    const auto& blocks =
        programIndex == 0 ? m_uniformStateRestorationBlocks : m_secondProgramUniformStateRestorationBlocks;
    for (const auto& [uniform, callback] : blocks)
        callback();
}
