/*
 * Computes a Voronoi diagram on the GPU by jump flooding. createFilterFBOofSize must run first: it
 * makes two nearest-sampled framebuffers of the same size and derives the pass count from the
 * larger side. renderToTextureWithVertices draws pass 0 from the source and then alternates
 * between the two framebuffers. textureForOutput and setOutputFBO both choose by the parity of the
 * pass count, so they agree with whichever framebuffer the last pass wrote. setSizeInPixels feeds
 * the seed size that decoding uses.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioJFAVoronoiFilter.h"

#include <algorithm>
#include <cmath>

#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioVoronoiSize.h"

namespace {

// Gives the fragment shader eight neighbours at sampleStep in texture units, diagonals included;
// "top" is minus y.
const char* const s_JFAVoronoiVertexShader = R"(attribute vec4 position;
attribute vec2 inputTextureCoordinate;
uniform float sampleStep;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
void main()
{
    gl_Position = position;
    vec2 widthStep = vec2(sampleStep, 0.0);
    vec2 heightStep = vec2(0.0, sampleStep);
    vec2 widthHeightStep = vec2(sampleStep);
    vec2 widthNegativeHeightStep = vec2(sampleStep, -sampleStep);
    textureCoordinate = inputTextureCoordinate;
    leftTextureCoordinate = inputTextureCoordinate - widthStep;
    rightTextureCoordinate = inputTextureCoordinate + widthStep;
    topTextureCoordinate = inputTextureCoordinate - heightStep;
    topLeftTextureCoordinate = inputTextureCoordinate - widthHeightStep;
    topRightTextureCoordinate = inputTextureCoordinate + widthNegativeHeightStep;
    bottomTextureCoordinate = inputTextureCoordinate + heightStep;
    bottomLeftTextureCoordinate = inputTextureCoordinate - widthNegativeHeightStep;
    bottomRightTextureCoordinate = inputTextureCoordinate + widthHeightStep;
}
)";

// Each pixel keeps the seed it holds, or whichever of its eight neighbours' seeds lies nearer by
// squared distance; alpha 0 marks a texel with no seed. An empty pixel starts at squared distance
// 1, so it takes only seeds nearer than 1 texture unit.
const std::string s_JFAVoronoiFragmentShader = std::string("precision highp float;\n")
    + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
)" + kLumioVoronoiSeedDecodingString
    + R"(
void consider(vec4 candidate, inout vec4 best, inout float bestDistance)
{
    if (candidate.a == 0.0)
        return;
    vec2 d = getCoordFromColor(candidate) - textureCoordinate;
    float squared = dot(d, d);
    if (squared < bestDistance) {
        bestDistance = squared;
        best = candidate;
    }
}
void main()
{
    vec4 best = texture2D(inputImageTexture, textureCoordinate);
    float bestDistance = 1.0;
    if (best.a != 0.0) {
        vec2 d = getCoordFromColor(best) - textureCoordinate;
        bestDistance = dot(d, d);
    }
    consider(texture2D(inputImageTexture, topRightTextureCoordinate), best, bestDistance);
    consider(texture2D(inputImageTexture, topTextureCoordinate), best, bestDistance);
    consider(texture2D(inputImageTexture, topLeftTextureCoordinate), best, bestDistance);
    consider(texture2D(inputImageTexture, bottomRightTextureCoordinate), best, bestDistance);
    consider(texture2D(inputImageTexture, bottomTextureCoordinate), best, bestDistance);
    consider(texture2D(inputImageTexture, bottomLeftTextureCoordinate), best, bestDistance);
    consider(texture2D(inputImageTexture, leftTextureCoordinate), best, bestDistance);
    consider(texture2D(inputImageTexture, rightTextureCoordinate), best, bestDistance);
    gl_FragColor = best;
}
)";

// The smallest power of two not below n: 0 and 1 give 1, 600 gives 1024.
uint64_t nextPowerOfTwo(uint64_t n)
{
    uint64_t power = 1;
    while (power < n)
        power *= 2;
    return power;
}

// Seeds are positions, not colours: no blending between texels.
void useNearestSampling(GLuint texture)
{
    // Leaves the texture bound. Clamping keeps neighbour reads past the border from wrapping to
    // the far side.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}

// Uses its own vertex shader, which supplies the neighbour coordinates the fragment shader reads.
LumioJFAVoronoiFilter::LumioJFAVoronoiFilter() : LumioFilter(s_JFAVoronoiVertexShader, s_JFAVoronoiFragmentShader) {}

// Inside the destructor this call resolves to this class's destroyFilterFBO, which frees the
// second pair and then the base's.
LumioJFAVoronoiFilter::~LumioJFAVoronoiFilter() { destroyFilterFBO(); }

void LumioJFAVoronoiFilter::setSizeInPixels(Size size)
{
    m_sizeInPixels = size;
    // The string is the prefix of the log line written when the size is rejected; m_sizeInPixels
    // is stored either way.
    if (lumioVoronoiSizeIsValid(size, "Voronoi point texture must be a power of 2.  Texture size: "))
        m_size.set(size);
}

GLuint LumioJFAVoronoiFilter::textureForOutput() const
{
    // For a 512-pixel side m_numPasses is 9, so the passes are 0 to 9. Pass 9 is odd and went to
    // the second framebuffer, which is the one returned.
    return lastPassWroteSecond() ? m_secondFilterOutputTexture.name() : m_outputTexture.name();
}

void LumioJFAVoronoiFilter::createFilterFBOofSize(Size currentFBOSize)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        const double side = std::max(currentFBOSize.width, currentFBOSize.height);
        // The larger side is floored at 1 and rounded up to a power of two, and log2 of that gives
        // the pass count. For 600x400: 1024, so m_numPasses is 10 and 11 draws are made. A 1x1
        // input gives 0, so only pass 0 is drawn.
        m_numPasses = uint64_t(std::log2(double(nextPowerOfTwo(uint64_t(std::max(side, 1.0))))));
        createFramebuffer(m_filterFramebuffer, m_outputTexture, currentFBOSize, false, __FILE__);
        createFramebuffer(m_secondFilterFramebuffer, m_secondFilterOutputTexture, currentFBOSize, false, __FILE__);
        // Both textures need nearest sampling, because each pass reads the previous pass's output
        // as encoded positions.
        useNearestSampling(m_outputTexture.name());
        useNearestSampling(m_secondFilterOutputTexture.name());
    });
}

void LumioJFAVoronoiFilter::destroyFilterFBO()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        // Only the second pair belongs to this class; the base call after the block releases the
        // first.
        m_secondFilterFramebuffer.reset();
        m_secondFilterOutputTexture.reset();
    });
    LumioFilter::destroyFilterFBO();
}

void LumioJFAVoronoiFilter::setOutputFBO()
{
    // setFilterFBO does the base setup. When the pass count is odd, the result lies in the second
    // framebuffer, so that one is bound instead.
    setFilterFBO();
    if (lastPassWroteSecond())
        glBindFramebuffer(GL_FRAMEBUFFER, m_secondFilterFramebuffer.get());
}

void LumioJFAVoronoiFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                        GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
    setFilterFBO();
    // Uniforms are set once for all passes; only sampleStep changes from pass to pass.
    setUniformsForProgramAtIndex(0);
    for (uint64_t pass = 0; pass <= m_numPasses; ++pass) {
        // Even passes draw into the first framebuffer, odd ones into the second; pass 0 fills the
        // first from the source.
        const bool intoSecond = pass % 2 == 1;
        glBindFramebuffer(GL_FRAMEBUFFER, intoSecond ? m_secondFilterFramebuffer.get() : m_filterFramebuffer.get());
        // The quad covers the whole target, so every texel is written again after the clear.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Passes 0 and 1 both step 1/2, pass 2 steps 1/4, and so on, halving each time: with 10
        // passes, pass 10 steps 1/1024, one texel of a 1024 side.
        m_sampleStep.set(GLfloat(std::pow(2.0, -double(std::max<uint64_t>(pass, 1)))));
        // Each later pass reads the framebuffer the previous pass wrote: odd passes read the
        // first, even passes read the second.
        const GLuint readFrom = pass == 0 ? sourceTexture
            : intoSecond                  ? m_outputTexture.name()
                                          : m_secondFilterOutputTexture.name();
        // Only pass 0 uses the caller's coordinates, which may rotate the input; later passes read
        // the filter's own output unrotated.
        drawQuad(m_filterPositionAttribute, m_filterTextureCoordinateAttribute, vertices,
                 pass == 0 ? textureCoordinates : textureCoordinatesForRotation(LumioNoRotation),
                 m_filterInputTextureUniform, readFrom, 2);
    }
    // The targets read the last pass's texture, which depends on the pass count.
    for (size_t i = 0; i < m_targets.size(); ++i)
        setInputTextureForTarget(*m_targets[i], m_targetTextureIndices[i]);
}
