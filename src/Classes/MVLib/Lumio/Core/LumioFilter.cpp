/*
 * Implements the base one-input filter, with all GL work on the processing queue. A frame arrives
 * through setInputTexture and setInputSize, then newFrameReadyAtTime draws it with the filter's
 * program into its own framebuffer and hands the result to every target. The framebuffer and
 * output texture are made at the first draw at sizeOfFBO, which caps large inputs. They are torn
 * down when the input size, the forced size or capture mode changes. Uniform setters run a setter
 * now and remember it, and every draw replays the remembered setters on the possibly shared
 * program.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

#include <cmath>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/gl/GLCacheTexture.h"
#include "platform/gl/GLTexture.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/gl/PixelBuffer.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexelSampling.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexturePool.h"

namespace {

// A strip of two triangles covering clip space. drawsTexelsOneToOne compares its address to
// recognise the plain full-frame draw.
const GLfloat s_imageVertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};

// One row of strip texture coordinates per rotation mode, indexed by the mode's integer value.
// textureCoordinatesForRotation returns these exact pointers, which drawsTexelsOneToOne also
// compares.
const GLfloat s_rotationCoordinates[8][8] = {
    {0, 0, 1, 0, 0, 1, 1, 1},   // none
    {1, 0, 1, 1, 0, 0, 0, 1},   // left
    {0, 1, 0, 0, 1, 1, 1, 0},   // right
    {0, 1, 1, 1, 0, 0, 1, 0},   // flip vertical
    {1, 0, 0, 0, 1, 1, 0, 1},   // flip horizontal
    {0, 0, 0, 1, 1, 0, 1, 1},   // right, flip vertical
    {1, 1, 1, 0, 0, 1, 0, 0},   // right, flip horizontal
    {1, 1, 0, 1, 1, 0, 0, 0},   // 180
};

// Within this much of the cap's aspect ratio an input takes the cap's exact size (4:3 photos: 1920 x 1444).
constexpr double s_capAspectTolerance = 0.01;

}

// Runs synchronously on the queue, where the program comes from the context's cache. Locations are
// looked up once. inputImageTexture is optional, so a shader without it (a generator) gets -1.
LumioFilter::LumioFilter(const std::string& vertexShader, const std::string& fragmentShader,
                         const std::vector<std::string>& extraAttributes)
    : m_samplesAtDrawnPixel(lumioSamplesAtDrawnPixel(vertexShader, fragmentShader))
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_filterProgram = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
            vertexShader, fragmentShader, extraAttributes, __FILE__, __LINE__);
        m_filterPositionAttribute = GLint(m_filterProgram->attributeIndex("position"));
        m_filterTextureCoordinateAttribute = GLint(m_filterProgram->attributeIndex("inputTextureCoordinate"));
        m_filterInputTextureUniform = m_filterProgram->optionalUniformIndex("inputImageTexture");
    });
}

LumioFilter::LumioFilter(const std::string& fragmentShader) : LumioFilter(kLumioVertexShaderString, fragmentShader) {}

LumioFilter::LumioFilter() : LumioFilter(kLumioPassthroughFragmentShaderString) {}

std::string LumioFilter::fragmentShaderFromFile(const std::string& name)
{
    // A missing resource is logged and yields an empty string rather than stopping construction.
    std::optional<std::string> text = GLProgram::shaderFromResource(name, "fsh");
    if (!text)
        zlog::error("Lumio: no fragment shader resource ", name, ".fsh");
    return text.value_or(std::string());
}

LumioFilter::~LumioFilter()
{
    // Frees the framebuffer and returns a plain output texture to the pool, on the queue.
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioFilter::destroyFilterFBO();
        LumioFilter::deleteOutputTexture();
    });
}

// A hook run each time a framebuffer is created, with that framebuffer's size. It does nothing
// here.
void LumioFilter::setupFilterForSize(Size) {}

// One frame

void LumioFilter::newFrameReadyAtTime(const MediaTime& frameTime, int)
{
    // The output texture is counted as held by every target before the draw. Targets are informed
    // even when rendering is prevented.
    m_outputTextureRetainCount = m_targets.size();
    renderToTextureWithVertices(s_imageVertices, textureCoordinatesForRotation(m_inputRotation),
                                m_filterSourceTexture.name());
    informTargetsAboutNewFrameAtTime(frameTime);
}

void LumioFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                              GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    prepareFirstPass();
    // Only a one-to-one draw hands the source texture to the LumioNearestSampling guard, which
    // lives until the draw returns. Any other draw hands it 0.
    const LumioNearestSampling sampling({drawsTexelsOneToOne(vertices, textureCoordinates, m_inputRotation,
                                                             m_inputTextureSize, m_inputSizeIsTextureSize)
                                             ? sourceTexture
                                             : 0});
    // Inputs are bound on texture unit 2, apart from unit 1, which createFramebuffer uses for
    // output textures.
    drawQuad(m_filterPositionAttribute, m_filterTextureCoordinateAttribute, vertices, textureCoordinates,
             m_filterInputTextureUniform, sourceTexture, 2);
}

// Every condition must hold: the shader reads texel centres, the stated size is the real texture
// size, there is no forced size, the quad and coordinates are this file's own arrays, and the FBO
// equals the rotated input. A 4000 x 3000 input fails, because it is capped to 1920 x 1444.
bool LumioFilter::drawsTexelsOneToOne(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                      LumioRotationMode rotation, Size rotatedTextureSize, bool sizeIsTextureSize)
{
    // A forced processing size is the output's, not the texture's: that draw scales.
    return readsAtTexelCentres() && sizeIsTextureSize && !m_overrideInputSize && vertices == s_imageVertices
        && textureCoordinates == textureCoordinatesForRotation(rotation) && sizeOfFBO() == rotatedTextureSize;
}

void LumioFilter::prepareFirstPass()
{
    // The program must be active before its uniforms are replayed, and the framebuffer bound (and
    // created if needed) before the clear.
    LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
    setFilterFBO();
    setUniformsForProgramAtIndex(0);
    glClearColor(m_backgroundColorRed, m_backgroundColorGreen, m_backgroundColorBlue, m_backgroundColorAlpha);
    glClear(GL_COLOR_BUFFER_BIT);
}

void LumioFilter::drawQuad(GLint positionAttribute, GLint textureCoordinateAttribute, const GLfloat* vertices,
                           const GLfloat* textureCoordinates, GLint samplerUniform, GLuint texture, int textureUnit)
{
    // The sampler is pointed at the unit the texture was just bound to. The vertex arrays are
    // client pointers, read when glDrawArrays runs.
    glActiveTexture(GLenum(GL_TEXTURE0 + textureUnit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(samplerUniform, textureUnit);
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLuint(textureCoordinateAttribute), 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void LumioFilter::informTargetsAboutNewFrameAtTime(const MediaTime& frameTime)
{
    // The completion block runs before any target sees the frame.
    runFrameProcessingCompletionBlock(frameTime);
    handFrameToTargets(frameTime);
}

void LumioFilter::handFrameToTargets(const MediaTime& frameTime)
{
    // The input can be released now, because this filter has already drawn from it.
    releaseInputTexturesIfNeeded();
    // Only the output texture this class made is known to have the size its targets are told.
    const bool outputSizeIsTextureSize = m_filterFramebuffer && m_filterFramebufferSize == outputFrameSize();
    // A frame handed on unrendered left the targets reading that texture: this one is in the output texture.
    const bool targetsHoldPassedTexture = std::exchange(m_targetsHoldPassedTexture, false);
    // Copies: a target may change this filter's graph while it draws.
    const std::vector<std::shared_ptr<LumioInput>> targets = m_targets;
    const std::vector<int> indices = m_targetTextureIndices;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (isTargetToIgnore(targets[i]))
            continue;
        // Targets got the output texture when the framebuffer was created. It is sent again in
        // capture mode, or after a passed frame left them on another texture.
        if (m_preparedToCaptureImage || targetsHoldPassedTexture)
            setInputTextureForTarget(*targets[i], indices[i]);
        targets[i]->setInputSize(outputFrameSize(), indices[i]);
        // For a LumioFilter target, setInputSize clears this flag, so this call must come after
        // it.
        if (outputSizeIsTextureSize)
            targets[i]->setInputSizeIsTextureSize(indices[i]);
        targets[i]->newFrameReadyAtTime(frameTime, indices[i]);
    }
}

// Hands a texture this filter did not draw into (for example its own input) straight to the
// targets, setting it on each target. Unlike handFrameToTargets, it releases no input.
void LumioFilter::passTextureAtTime(GLuint texture, const MediaTime& frameTime)
{
    runFrameProcessingCompletionBlock(frameTime);
    // The size is exact only for this filter's own input texture, when that input's size was its
    // texture's size and the output size equals it.
    const bool sizeIsTextureSize =
        texture == m_filterSourceTexture.name() && m_inputSizeIsTextureSize && outputFrameSize() == m_inputTextureSize;
    // handFrameToTargets takes this flag at the next rendered frame and re-sends the output
    // texture.
    m_targetsHoldPassedTexture = true;
    const std::vector<std::shared_ptr<LumioInput>> targets = m_targets;
    const std::vector<int> indices = m_targetTextureIndices;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (isTargetToIgnore(targets[i]))
            continue;
        targets[i]->setInputTexture(texture, indices[i]);
        targets[i]->setInputSize(outputFrameSize(), indices[i]);
        if (sizeIsTextureSize)
            targets[i]->setInputSizeIsTextureSize(indices[i]);
        targets[i]->newFrameReadyAtTime(frameTime, indices[i]);
    }
}

void LumioFilter::releaseInputTexturesIfNeeded()
{
    // The flag is cleared after one release. The delegate is held weakly, so a source already
    // destroyed is skipped.
    if (!m_shouldConserveMemoryForNextFrame)
        return;
    if (std::shared_ptr<LumioTextureDelegate> source = m_firstTextureDelegate.lock())
        source->textureNoLongerNeededForTarget(*this);
    m_shouldConserveMemoryForNextFrame = false;
}

// Inputs

void LumioFilter::setInputTexture(GLuint texture, int) { m_filterSourceTexture = GLTextureView(texture); }

void LumioFilter::setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int)
{
    m_firstTextureDelegate = std::move(delegate);
}

void LumioFilter::setInputRotation(LumioRotationMode rotation, int) { m_inputRotation = rotation; }

// Every call clears the texture-size flag, which a source may raise again afterwards. Under a
// forced size, the input only matters when a maximum is set: it is fitted inside that maximum with
// its aspect kept, for example 4000 x 3000 into 1000 x 1000 gives 1000 x 750. The framebuffer is
// not rebuilt here.
void LumioFilter::setInputSize(Size newSize, int textureIndex)
{
    m_inputSizeIsTextureSize = false;
    if (m_preventRendering)
        return;
    if (m_overrideInputSize) {
        if (!(m_forcedMaximumSize == Size{}))
            m_inputTextureSize = rectWithAspectRatioInsideRect(newSize, Rect(Point{}, m_forcedMaximumSize)).size;
        return;
    }
    Size rotated = rotatedSize(newSize, textureIndex);
    // A zero size is stored without a rebuild, so the next real size differs from it and triggers
    // recreateFilterFBO. An unchanged size keeps the framebuffer.
    if (rotated == Size{}) {
        m_inputTextureSize = rotated;
    } else if (!(rotated == m_inputTextureSize)) {
        m_inputTextureSize = rotated;
        recreateFilterFBO();
    }
}

void LumioFilter::setInputSizeIsTextureSize(int) { m_inputSizeIsTextureSize = true; }

Size LumioFilter::rotatedSize(Size sizeToRotate, int) { return lumioRotatedSize(sizeToRotate, m_inputRotation); }

// Applies the same rotations to a normalised point. For example, rotating left sends (0.2, 0.7) to
// (0.3, 0.2).
Point LumioFilter::rotatedPoint(Point p, LumioRotationMode rotation)
{
    switch (rotation) {
    case LumioNoRotation: return p;
    case LumioRotateLeft: return {1 - p.y, p.x};
    case LumioRotateRight: return {p.y, 1 - p.x};
    case LumioFlipVertical: return {p.x, 1 - p.y};
    case LumioFlipHorizontal: return {1 - p.x, p.y};
    case LumioRotateRightFlipVertical: return {p.y, p.x};
    case LumioRotateRightFlipHorizontal: return {1 - p.y, 1 - p.x};
    case LumioRotate180: return {1 - p.x, 1 - p.y};
    }
    return p;
}

const GLfloat* LumioFilter::textureCoordinatesForRotation(LumioRotationMode rotation)
{
    const int mode = int(rotation);
    // An out-of-range mode falls back to the unrotated row.
    return s_rotationCoordinates[mode >= 0 && mode < 8 ? mode : 0];
}

const GLfloat* LumioFilter::imageVertices() { return s_imageVertices; }

Size LumioFilter::maximumOutputSize()
{
    // The cap follows the input's orientation: wider than tall gets 1920 x 1444, and portrait or
    // square gets 1444 x 1920.
    return m_inputTextureSize.width > m_inputTextureSize.height ? Size{1920, 1444} : Size{1444, 1920};
}

Size LumioFilter::sizeOfFBO()
{
    const Size cap = maximumOutputSize();
    const Size input = m_inputTextureSize;
    // Only the width is compared, so an input narrower than the cap keeps its own size. For
    // example, 1080 x 1920 against 1444 x 1920 is kept.
    if (cap == Size{} || input.width < cap.width)
        return input;
    // A height of zero or less, with a width at or above the cap's, takes the cap and avoids
    // dividing by it.
    if (input.height <= 0)
        return cap;
    // For 4032 x 3024 the ratio is 1.333 / 1.330 ≈ 1.003, so the input takes the cap. For 3840 x
    // 2160 it is ≈ 1.337, so the input is fitted instead, to 1920 x 1080.
    const double ratioToCap = (input.width / input.height) / (cap.width / cap.height);
    if (std::abs(ratioToCap - 1) < s_capAspectTolerance)
        return cap;
    // Stretching to the cap would distort other shapes (16:9, square): fit inside it keeping the aspect ratio.
    Size fitted = rectWithAspectRatioInsideRect(input, Rect(Point{}, cap)).size;
    // Rounded so the framebuffer and viewport get whole pixels.
    return {std::round(fitted.width), std::round(fitted.height)};
}

void LumioFilter::endProcessing() { sendEndProcessingToTargets(); }

void LumioFilter::conserveMemoryForNextFrame()
{
    // A filter with a forced size ignores the request.
    if (m_overrideInputSize)
        return;
    LumioOutput::conserveMemoryForNextFrame();
}

// Framebuffer and texture

void LumioFilter::setFilterFBO()
{
    bindFramebuffer(m_filterFramebuffer, [this](Size size) { createFilterFBOofSize(size); });
}

void LumioFilter::bindFramebuffer(const GLFramebufferName& framebuffer, const std::function<void(Size)>& create)
{
    const Size size = sizeOfFBO();
    // The framebuffer is created, and setupFilterForSize run, only when none exists. The reference
    // is to the member the callback fills, so the bind below sees the new name.
    if (!framebuffer) {
        create(size);
        setupFilterForSize(size);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    // The viewport is global GL state, so it is set on every bind.
    glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
}

void LumioFilter::setOutputFBO() { setFilterFBO(); }

// Needs three steps: a texture cache, a BGRA pixel buffer of the size, and a GL texture over that
// buffer. If any step fails, it logs an assertion and returns an empty view. The members keep all
// three alive, and read-back maps m_renderTarget directly.
GLTextureView LumioFilter::createPixelBufferRenderTexture(Size size, const char* sourceFile)
{
    Result<std::shared_ptr<GLTextureCache>> cache =
        LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().createTextureCache();
    if (!cache.ok()) {
        zlog::assertionFailedOrLog(sourceFile, __LINE__,
                                   zlog::concat("Error at CVOpenGLESTextureCacheCreate ", cache.error().code));
        return {};
    }
    m_filterTextureCache = *cache;
    const int width = int(size.width), height = int(size.height);
    Result<std::shared_ptr<PixelBuffer>> buffer = PixelBuffer::create(width, height, PixelFormat::BGRA32);
    if (!buffer.ok()) {
        zlog::error("FBO size: ", size.width, ", ", size.height);
        zlog::assertionFailedOrLog(sourceFile, __LINE__,
                                   zlog::concat("Error at CVPixelBufferCreate ", buffer.error().code));
        return {};
    }
    m_renderTarget = *buffer;
    Result<std::shared_ptr<GLCacheTexture>> texture = m_filterTextureCache->createTextureFromImage(
        m_renderTarget, GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0);
    if (!texture.ok()) {
        zlog::assertionFailedOrLog(
            sourceFile, __LINE__,
            zlog::concat("Error at CVOpenGLESTextureCacheCreateTextureFromImage ", texture.error().code));
        return {};
    }
    m_renderTexture = *texture;
    // Under OpenGL ES 2 a texture whose size is not a power of two needs clamp-to-edge wrapping to
    // be sampled.
    glBindTexture(m_renderTexture->target(), m_renderTexture->name());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return m_renderTexture->view();
}

void LumioFilter::releasePixelBufferRenderTexture(GLTexture& texture)
{
    // The texture goes with the cache's: forget its name, so that nobody deletes a name GL may give out again.
    if (m_renderTexture && texture.name() == m_renderTexture->name())
        texture.reset();
    m_renderTexture.reset();
    m_renderTarget.reset();
    m_filterTextureCache.reset();
}

void LumioFilter::createFilterFBOofSize(Size currentFBOSize)
{
    // The recorded size lets handFrameToTargets tell whether the output texture really has the
    // size it reports to targets.
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        createFramebuffer(m_filterFramebuffer, m_outputTexture, currentFBOSize, m_preparedToCaptureImage, __FILE__);
        m_filterFramebufferSize = currentFBOSize;
    });
}

void LumioFilter::createFramebuffer(GLFramebufferName& framebuffer, GLTexture& texture, Size size, bool onPixelBuffer,
                                    const char* sourceFile)
{
    // Output textures are bound on unit 1, apart from unit 2, where drawQuad binds inputs.
    glActiveTexture(GL_TEXTURE1);
    framebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    if (onPixelBuffer) {
        texture = createPixelBufferRenderTexture(size, sourceFile);
    } else {
        // A plain texture this filter still holds is reused, or one is taken from the pool for
        // this size, or a new one is made. Its storage is then set to the size, and the pool is
        // told the name and size.
        if (!texture)
            texture = lumiotexturepool::take(size);
        if (!texture)
            texture = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, texture.name());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size.width), GLsizei(size.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        lumiotexturepool::made(texture.name(), size);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    // Targets learn of the new output texture as soon as it exists, before anything is drawn into
    // it.
    notifyTargetsAboutNewOutputTexture();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void LumioFilter::destroyFilterFBO()
{
    if (!m_filterFramebuffer)
        return;
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        m_filterFramebuffer.reset();
        m_filterFramebufferSize = {};
        // Only a pixel-buffer texture is forgotten here. A plain output texture survives for
        // deleteOutputTexture to pool.
        releasePixelBufferRenderTexture(m_outputTexture);
    });
}

void LumioFilter::deleteOutputTexture()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        // In capture mode the texture belongs to the cache, so it is never pooled.
        if (m_preparedToCaptureImage || !m_outputTexture)
            return;
        LumioOpenGLESContext::useImageProcessingContext();
        lumiotexturepool::keep(m_outputTexture.take());
    });
}

void LumioFilter::recreateFilterFBO()
{
    // Cleared on every size change. A filter not yet drawn has nothing to rebuild and creates its
    // framebuffer at the first draw.
    m_cachedMaximumOutputSize = {};
    if (!m_filterFramebuffer)
        return;
    destroyFilterFBO();
    deleteOutputTexture();
    // Rebuilt at once at the new sizeOfFBO, rather than at the next draw.
    setFilterFBO();
}

void LumioFilter::cleanupOutputImage()
{
    destroyFilterFBO();
    deleteOutputTexture();
}

void LumioFilter::prepareForImageCapture()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        if (m_preparedToCaptureImage)
            return;
        // A framebuffer drawn so far keeps a plain texture; drop both so that the next frame builds the
        // pixel-buffer one instead of drawing into a framebuffer without its texture.
        destroyFilterFBO();
        deleteOutputTexture();
        // Set only after the teardown, because deleteOutputTexture skips pooling once the flag is
        // set, and the old plain texture must still go back to the pool.
        m_preparedToCaptureImage = true;
    });
}

// Read-back

Image LumioFilter::newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation)
{
    // Returns an empty Image when the FBO size is empty. In capture mode it also does so when the
    // pixel buffer is missing, has another size, or cannot be locked.
    Image image;
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        const Size size = sizeOfFBO();
        const int width = int(size.width), height = int(size.height);
        if (width <= 0 || height <= 0)
            return;
        Bitmap bitmap = Bitmap::uninitialised(width, height);
        // Capture mode reads the pixel buffer from memory, walking its own row stride and swapping
        // BGRA to RGBA. Otherwise the output framebuffer is bound and read with glReadPixels.
        if (m_preparedToCaptureImage) {
            if (!m_renderTarget || m_renderTarget->width() != width || m_renderTarget->height() != height)
                return;
            if (!m_renderTarget->lockBaseAddress(PixelBuffer::LockReadOnly).ok())
                return;
            for (int y = 0; y < height; ++y) {
                const uint8_t* bgra = m_renderTarget->baseAddress() + size_t(y) * m_renderTarget->bytesPerRow();
                uint8_t* rgba = bitmap.row(y);
                for (int x = 0; x < width; ++x, bgra += 4, rgba += 4) {
                    rgba[0] = bgra[2];
                    rgba[1] = bgra[1];
                    rgba[2] = bgra[0];
                    rgba[3] = bgra[3];
                }
            }
            (void)m_renderTarget->unlockBaseAddress(PixelBuffer::LockReadOnly);
        } else {
            setOutputFBO();
            // With 4-byte pixels every row is a multiple of 4 bytes, so this alignment adds no
            // padding between rows.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.pixels.data());
        }
        image = Image(std::move(bitmap));
    });
    return image;
}

// Sizes

void LumioFilter::forceProcessingAtSize(Size frameSize)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // An empty size ends forcing but keeps the last input size until the next setInputSize.
        // Any other size becomes the processing size and clears a fitting maximum. This filter's
        // framebuffer, and those of any targets that are LumioFilter objects, are destroyed, so
        // each is rebuilt at its new size at its next draw.
        if (frameSize == Size{}) {
            m_overrideInputSize = false;
        } else {
            m_overrideInputSize = true;
            m_inputTextureSize = frameSize;
            m_forcedMaximumSize = {};
        }
        destroyFilterFBO();
        for (const std::shared_ptr<LumioInput>& target : m_targets) {
            if (auto* filter = dynamic_cast<LumioFilter*>(target.get()))
                filter->destroyFilterFBO();
        }
    });
}

void LumioFilter::forceProcessingAtSizeRespectingAspectRatio(Size frameSize)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // Here an empty size also clears the stored input size. Any other size only sets the
        // maximum, and the processing size is fitted into it at the next setInputSize.
        if (frameSize == Size{}) {
            m_overrideInputSize = false;
            m_inputTextureSize = {};
            m_forcedMaximumSize = {};
        } else {
            m_overrideInputSize = true;
            m_forcedMaximumSize = frameSize;
        }
        destroyFilterFBO();
        for (const std::shared_ptr<LumioInput>& target : m_targets) {
            if (auto* filter = dynamic_cast<LumioFilter*>(target.get()))
                filter->destroyFilterFBO();
        }
    });
}

void LumioFilter::setBackgroundColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    // Set on the queue, so a draw already running never sees a mix of old and new channels.
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_backgroundColorRed = red;
        m_backgroundColorGreen = green;
        m_backgroundColorBlue = blue;
        m_backgroundColorAlpha = alpha;
    });
}

// Uniforms

void LumioFilter::runOnQueueWithThisFilter(std::function<void(LumioFilter&)> work)
{
    std::weak_ptr<LumioOutput> weak = weak_from_this();
    if (weak.expired()) {
        // Still being made (or not shared at all): nobody else can reach it, so wait for the queue.
        runSynchronouslyOnVideoProcessingQueue([&] { work(*this); });
        return;
    }
    // Once the filter is shared, the work is queued without waiting and holds only a weak
    // reference, so a filter destroyed first is skipped rather than kept alive.
    runAsynchronouslyOnVideoProcessingQueue([weak, work = std::move(work)] {
        if (std::shared_ptr<LumioOutput> self = weak.lock())
            work(static_cast<LumioFilter&>(*self));
    });
}

namespace {

// The queued step makes the given program active (or the filter's own program when none is given),
// then records the setter and runs it.
std::function<void(LumioFilter&)> uniformWork(GLint uniform, std::shared_ptr<GLProgram> program,
                                              std::function<void()> set)
{
    return [uniform, program = std::move(program), set = std::move(set)](LumioFilter& filter) {
        const std::shared_ptr<GLProgram>& target = program ? program : filter.filterProgram();
        LumioOpenGLESContext::setActiveShaderProgram(target);
        filter.setAndExecuteUniformStateCallbackAtIndex(uniform, target, set);
    };
}

}

void LumioFilter::setFloat(GLfloat value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    // The value is copied into the setter, so this may return before the queue applies it.
    runOnQueueWithThisFilter(uniformWork(uniform, std::move(program), [=] { glUniform1f(uniform, value); }));
}

void LumioFilter::setInteger(GLint value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    runOnQueueWithThisFilter(uniformWork(uniform, std::move(program), [=] { glUniform1i(uniform, value); }));
}

void LumioFilter::setPoint(Point value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    // Converted to floats now, so the closure owns its own copy.
    const std::array<GLfloat, 2> point{GLfloat(value.x), GLfloat(value.y)};
    runOnQueueWithThisFilter(uniformWork(uniform, std::move(program), [=] { glUniform2fv(uniform, 1, point.data()); }));
}

void LumioFilter::setSize(Size value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    const std::array<GLfloat, 2> size{GLfloat(value.width), GLfloat(value.height)};
    runOnQueueWithThisFilter(uniformWork(uniform, std::move(program), [=] { glUniform2fv(uniform, 1, size.data()); }));
}

void LumioFilter::setVec3(const LumioVector3& value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    runOnQueueWithThisFilter(uniformWork(uniform, std::move(program), [=] { glUniform3fv(uniform, 1, value.data()); }));
}

void LumioFilter::setVec4(const LumioVector4& value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    runOnQueueWithThisFilter(uniformWork(uniform, std::move(program), [=] { glUniform4fv(uniform, 1, value.data()); }));
}

void LumioFilter::setMatrix3f(const LumioMatrix3x3& value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    runOnQueueWithThisFilter(
        uniformWork(uniform, std::move(program), [=] { glUniformMatrix3fv(uniform, 1, GL_FALSE, value.data()); }));
}

void LumioFilter::setMatrix4f(const LumioMatrix4x4& value, GLint uniform, std::shared_ptr<GLProgram> program)
{
    runOnQueueWithThisFilter(
        uniformWork(uniform, std::move(program), [=] { glUniformMatrix4fv(uniform, 1, GL_FALSE, value.data()); }));
}

void LumioFilter::setFloatArray(const GLfloat* values, size_t length, GLint uniform, std::shared_ptr<GLProgram> program)
{
    // A copy, not the caller's address: the values must outlive every later draw.
    std::vector<GLfloat> copy(values, values + length);
    runOnQueueWithThisFilter(
        uniformWork(uniform, std::move(program), [=] { glUniform1fv(uniform, GLsizei(copy.size()), copy.data()); }));
}

void LumioFilter::setInteger(GLint value, const std::string& uniformName)
{
    // Name-based setters look the location up in the filter's own program. An undeclared name is
    // logged and gives -1, and GL ignores a uniform call at location -1.
    setInteger(value, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
}

void LumioFilter::setFloat(GLfloat value, const std::string& uniformName)
{
    setFloat(value, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
}

void LumioFilter::setSize(Size value, const std::string& uniformName)
{
    setSize(value, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
}

void LumioFilter::setPoint(Point value, const std::string& uniformName)
{
    setPoint(value, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
}

void LumioFilter::setFloatVec3(const LumioVector3& value, const std::string& uniformName)
{
    setVec3(value, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
}

void LumioFilter::setFloatVec4(const LumioVector4& value, const std::string& uniformName)
{
    setVec4(value, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
}

void LumioFilter::setFloatArray(const GLfloat* values, size_t length, const std::string& uniformName)
{
    setFloatArray(values, length, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
}

GLint LumioFilter::declareUniform(const std::string& name, const std::shared_ptr<GLProgram>& program, bool optional)
{
    // An optional name that the shaders do not declare returns -1 and is neither logged nor
    // recorded. Otherwise the location is recorded with its name, even when it is -1 because the
    // compiler dropped the uniform.
    const GLProgram& target = *(program ? program : m_filterProgram);
    if (optional && !target.declaresUniform(name))
        return -1;
    const GLint location = target.uniformIndex(name);
    m_declaredUniforms.push_back({name, location});
    return location;
}

void LumioFilter::setAndExecuteUniformStateCallbackAtIndex(GLint uniform, const std::shared_ptr<GLProgram>&,
                                                           std::function<void()> callback)
{
    // Keyed by location, so a new value for the same uniform replaces the earlier setter instead
    // of adding a second one.
    m_uniformStateRestorationBlocks[uniform] = callback;
    callback();
}

// Replays every remembered setter before each draw, because a shared program may hold another
// filter's values.
void LumioFilter::setUniformsForProgramAtIndex(unsigned)
{
    for (const auto& [uniform, callback] : m_uniformStateRestorationBlocks)
        callback();
}
