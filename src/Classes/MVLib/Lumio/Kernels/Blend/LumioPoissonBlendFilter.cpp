/*
 * Approximates seamless cloning with repeated cross-sampling passes that alternate between the
 * output framebuffer and a scratch framebuffer. The scratch is made on demand at the output's
 * size. The first pass reads the real source with the caller's coordinates; each later pass reads
 * the previous pass's texture with unrotated coordinates. renderIntoScratch swaps the scratch into
 * the base class's framebuffer slot so the ordinary draw targets it. Scratch resources are
 * released on the video processing queue.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioPoissonBlendFilter.h"

#include <utility>

#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

namespace {

// Each pixel is the base's neighbour mean plus the overlay's deviation from its own neighbour
// mean, mixed in by o.a·mixturePercent. An overlay alpha of 0 or a mix of 0 leaves the base
// unchanged.
const char* const s_poissonBlendFragmentShader = R"(precision mediump float;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 textureCoordinate2;
varying vec2 leftTextureCoordinate2;
varying vec2 rightTextureCoordinate2;
varying vec2 topTextureCoordinate2;
varying vec2 bottomTextureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform lowp float mixturePercent;
void main()
{
    vec4 b = texture2D(inputImageTexture, textureCoordinate);
    vec3 baseMean = (texture2D(inputImageTexture, leftTextureCoordinate).rgb
        + texture2D(inputImageTexture, rightTextureCoordinate).rgb
        + texture2D(inputImageTexture, topTextureCoordinate).rgb
        + texture2D(inputImageTexture, bottomTextureCoordinate).rgb) * 0.25;
    vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    vec3 overlayMean = (texture2D(inputImageTexture2, leftTextureCoordinate2).rgb
        + texture2D(inputImageTexture2, rightTextureCoordinate2).rgb
        + texture2D(inputImageTexture2, topTextureCoordinate2).rgb
        + texture2D(inputImageTexture2, bottomTextureCoordinate2).rgb) * 0.25;
    vec3 guided = baseMean + (o.rgb - overlayMean);
    gl_FragColor = vec4(mix(b.rgb, guided, o.a * mixturePercent), b.a);
}
)";

}

LumioPoissonBlendFilter::LumioPoissonBlendFilter()
    : LumioTwoInputCrossTextureSamplingFilter(s_poissonBlendFragmentShader)
{
    setNumIterations(10);
}

LumioPoissonBlendFilter::~LumioPoissonBlendFilter()
{
    // Releases the scratch on the processing queue and waits, so it is gone before the members are
    // destroyed.
    runSynchronouslyOnVideoProcessingQueue([this] { destroyScratch(); });
}

void LumioPoissonBlendFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                          GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    const uint64_t passes = m_numIterations > 1 ? m_numIterations : 1;
    // Later passes read a texture this filter drew itself, so they use the unrotated coordinates
    // rather than the caller's.
    const GLfloat* unrotated = textureCoordinatesForRotation(LumioNoRotation);
    // Counting back from the last pass, which must land in the output: odd distances go to the scratch.
    auto intoScratch = [passes](uint64_t pass) { return (passes - 1 - pass) % 2 == 1; };
    setFilterFBO();   // the output's framebuffer first, so that the sampling steps are set before any pass
    // With 3 passes, pass 0 writes the output, pass 1 reads the output into the scratch, and pass
    // 2 reads the scratch into the output. With 2 passes, pass 0 goes to the scratch and pass 1
    // reads it into the output. No pass reads the framebuffer it writes.
    for (uint64_t pass = 0; pass < passes; ++pass) {
        const GLfloat* coordinates = pass == 0 ? textureCoordinates : unrotated;
        const GLuint base = pass == 0 ? sourceTexture
            : intoScratch(pass - 1)   ? m_scratchTexture.get()
                                      : m_outputTexture.name();
        if (intoScratch(pass))
            renderIntoScratch(vertices, coordinates, base);
        else
            LumioTwoInputCrossTextureSamplingFilter::renderToTextureWithVertices(vertices, coordinates, base);
    }
}

void LumioPoissonBlendFilter::renderIntoScratch(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                GLuint sourceTexture)
{
    const Size size = sizeOfFBO();
    // The scratch is rebuilt whenever the output size changes, so both framebuffers in the
    // alternation always match.
    if (m_scratchFramebuffer && !(m_scratchSize == size))
        destroyScratch();
    if (!m_scratchFramebuffer) {
        glActiveTexture(GL_TEXTURE1);
        m_scratchTexture = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, m_scratchTexture.get());
        // The storage is allocated with no data; the pass that follows fills it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size.width), GLsizei(size.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        m_scratchFramebuffer = GLFramebufferName::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, m_scratchFramebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_scratchTexture.get(), 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_scratchSize = size;
    }
    // The ordinary draw, aimed at the scratch framebuffer for this pass.
    std::swap(m_filterFramebuffer, m_scratchFramebuffer);
    LumioTwoInputCrossTextureSamplingFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
    // The swap is undone straight after the draw, so the output framebuffer is back in its slot
    // for the next pass and for later use.
    std::swap(m_filterFramebuffer, m_scratchFramebuffer);
}

void LumioPoissonBlendFilter::destroyFilterFBO()
{
    LumioTwoInputCrossTextureSamplingFilter::destroyFilterFBO();
    // The base class releases its framebuffer first. The scratch, which is sized to match it, then
    // goes too, on the processing queue.
    runSynchronouslyOnVideoProcessingQueue([this] { destroyScratch(); });
}

void LumioPoissonBlendFilter::destroyScratch()
{
    if (!m_scratchFramebuffer)
        return;
    // The image-processing context is made current so the names are released against that context.
    LumioOpenGLESContext::useImageProcessingContext();
    m_scratchFramebuffer.reset();
    m_scratchTexture.reset();
}
