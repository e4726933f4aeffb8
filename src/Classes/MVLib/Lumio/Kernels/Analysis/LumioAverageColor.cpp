/*
 * Computes the mean colour of each frame on the GPU and reports it through a callback. The input
 * is shrunk in stages, each a quarter of the input's size in both sides, until another quartering
 * would leave a side under 2 texels. The last stage is read back and averaged on the CPU; if no
 * stage fits, the whole input is read instead. Stage textures and framebuffers are rebuilt lazily
 * when the input size differs from the size they were built for. The last stage's texture also
 * serves as the filter's output.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioAverageColor.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioTextureReadBack.h"

namespace {

// Four linearly filtered samples around the output texel, averaged with equal weight.
const std::string s_averageFragmentShader =
    std::string("precision highp float;\n") + kLumioFourCornerSamplingFragmentDeclarations + R"(void main()
{
    highp vec4 sum = texture2D(inputImageTexture, upperLeftInputTextureCoordinate)
        + texture2D(inputImageTexture, upperRightInputTextureCoordinate)
        + texture2D(inputImageTexture, lowerLeftInputTextureCoordinate)
        + texture2D(inputImageTexture, lowerRightInputTextureCoordinate);
    gl_FragColor = 0.25 * sum;
}
)";

const GLfloat s_vertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
const GLfloat s_textureCoordinates[] = {0, 0, 1, 0, 0, 1, 1, 1};

// The largest k with 4^k <= side, in integers: ln side / ln 4 rounds 256 down to 3.99...
int wholeQuarterings(double side)
{
    int k = 0;
    // Counts powers of 4 up to the side: 256 passes at 4, 16, 64 and 256, giving 4, while 255
    // gives 3.
    for (long long power = 4; power <= (long long)(side); power *= 4)
        ++k;
    return k;
}

}

// Both stages share one shader by default; a subclass may give its first stage a different one.
LumioAverageColor::LumioAverageColor() : LumioAverageColor(s_averageFragmentShader, s_averageFragmentShader) {}

LumioAverageColor::LumioAverageColor(const std::string& firstStageFragmentShader,
                                     const std::string& laterStageFragmentShader)
    : LumioFilter(kLumioFourCornerSamplingVertexShaderString, firstStageFragmentShader)
{
    // The program for the later stages is built on the processing queue, where the GL context is
    // used.
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_laterStageProgram = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
            kLumioFourCornerSamplingVertexShaderString, laterStageFragmentShader, {}, __FILE__, __LINE__);
    });
}

LumioAverageColor::~LumioAverageColor()
{
    runSynchronouslyOnVideoProcessingQueue([this] { deleteStages(); });
}

void LumioAverageColor::setColorAverageProcessingFinishedBlock(LumioColorAverageProcessingFinishedBlock block)
{
    runSynchronouslyOnVideoProcessingQueue([&] { m_colorAverageProcessingFinishedBlock = std::move(block); });
}

std::vector<Size> LumioAverageColor::stageSizesForInputSize(Size size)
{
    std::vector<Size> sizes;
    // For example, at 1920 x 1080 both sides allow 5 quarterings, giving stages of 480 x 270, 120
    // x 67, 30 x 16 and 7 x 4. The fifth, 1 x 1, stops the loop, so 28 pixels are read back.
    const int stages = std::min(wholeQuarterings(size.width), wholeQuarterings(size.height));
    double divisor = 1;
    for (int i = 0; i < stages; ++i) {
        divisor *= 4;
        // Each size is divided from the input, not from the previous stage, so flooring does not
        // accumulate.
        const Size stage{std::floor(size.width / divisor), std::floor(size.height / divisor)};
        if (stage.width < 2 || stage.height < 2)
            break;
        sizes.push_back(stage);
    }
    return sizes;
}

void LumioAverageColor::newFrameReadyAtTime(const MediaTime& frameTime, int)
{
    m_outputTextureRetainCount = m_targets.size();
    renderToTextureWithVertices(s_vertices, s_textureCoordinates, m_filterSourceTexture.name());
    if (!m_preventRendering && hasReport()) {
        // With no stages the input was too small to shrink, so its own texture and size are read
        // instead.
        const bool wholeInput = m_stageSizes.empty();
        lumioReadTexture(wholeInput ? m_filterSourceTexture.name() : m_stageTextures.back().get(),
                         wholeInput ? m_inputTextureSize : m_stageSizes.back(), m_rawImagePixels);
        reportAverage(m_rawImagePixels, wholeInput, frameTime);
    }
    // The report runs before downstream targets are told of the frame.
    informTargetsAboutNewFrameAtTime(frameTime);
}

bool LumioAverageColor::hasReport() const { return bool(m_colorAverageProcessingFinishedBlock); }

void LumioAverageColor::reportAverage(const std::vector<uint8_t>& pixels, bool, const MediaTime& frameTime)
{
    m_colorAverageProcessingFinishedBlock(channelMean(pixels, 0), channelMean(pixels, 1), channelMean(pixels, 2),
                                          channelMean(pixels, 3), frameTime);
}

double LumioAverageColor::channelMean(const std::vector<uint8_t>& pixels, int channel)
{
    // Each pixel is four bytes, RGBA. An empty buffer gives 0 rather than dividing by zero. For
    // example, channel bytes 255 and 0 over two pixels give 0.5.
    const size_t count = pixels.size() / 4;
    if (count == 0)
        return 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += pixels[4 * i + size_t(channel)];
    return double(sum) / double(count) / 255.0;
}

void LumioAverageColor::renderToTextureWithVertices(const GLfloat*, const GLfloat*, GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    LumioOpenGLESContext::useImageProcessingContext();
    // Stages are rebuilt only on a size change. deleteStages clears the recorded size, so a later
    // draw with a non-empty input rebuilds them.
    if (!(m_stagesInputSize == m_inputTextureSize)) {
        deleteStages();
        buildStages();
    }
    GLuint previous = sourceTexture;
    // Each stage reads the previous stage's texture; the first stage reads the source.
    for (size_t stage = 0; stage < m_stageSizes.size(); ++stage) {
        drawStage(stage, previous);
        previous = m_stageTextures[stage].get();
    }
}

void LumioAverageColor::drawStage(size_t stage, GLuint sourceTexture)
{
    // Only stage 0 uses the first-stage program; all later stages share the other one.
    const std::shared_ptr<GLProgram>& program = stage == 0 ? m_filterProgram : m_laterStageProgram;
    LumioOpenGLESContext::setActiveShaderProgram(program);
    const Size size = m_stageSizes[stage];
    glBindFramebuffer(GL_FRAMEBUFFER, m_stageFramebuffers[stage].get());
    glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // One input texel either side of the output texel's centre: with linear filtering each of the four samples is
    // the mean of a 2 x 2 quarter of the 4 x 4 block below the output texel.
    glUniform1f(program->uniformIndex("texelWidth"), GLfloat(0.25 / size.width));
    glUniform1f(program->uniformIndex("texelHeight"), GLfloat(0.25 / size.height));
    drawQuad(GLint(program->attributeIndex("position")), GLint(program->attributeIndex("inputTextureCoordinate")),
             s_vertices, s_textureCoordinates, program->uniformIndex("inputImageTexture"), sourceTexture, 2);
}

void LumioAverageColor::buildStages()
{
    // Recording the input size first marks the stages as built for it, even when no stage fits.
    m_stagesInputSize = m_inputTextureSize;
    m_stageSizes = stageSizesForInputSize(m_inputTextureSize);
    for (const Size& size : m_stageSizes) {
        GLTextureName texture = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, texture.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size.width), GLsizei(size.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        GLFramebufferName framebuffer = GLFramebufferName::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.get(), 0);
        m_stageTextures.push_back(std::move(texture));
        m_stageFramebuffers.push_back(std::move(framebuffer));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The last stage's texture is the output, borrowed from the stages.
    m_outputTexture = GLTextureView(m_stageTextures.empty() ? 0 : m_stageTextures.back().get());
    notifyTargetsAboutNewOutputTexture();
}

void LumioAverageColor::deleteStages()
{
    // Nothing to release, so the context is not made current, but the record is still cleared so
    // the next draw rebuilds.
    if (m_stageTextures.empty() && m_stageFramebuffers.empty()) {
        m_stagesInputSize = {};
        m_stageSizes.clear();
        return;
    }
    LumioOpenGLESContext::useImageProcessingContext();
    m_stageFramebuffers.clear();
    m_stageTextures.clear();
    m_stageSizes.clear();
    m_stagesInputSize = {};
    // Only the borrowed view is dropped here; the texture itself went with the stage textures
    // above.
    m_outputTexture.reset();
}

void LumioAverageColor::prepareForImageCapture() { m_preparedToCaptureImage = true; }

// The last stage's size, or an empty Size before the stages are built or when none fits.
Size LumioAverageColor::sizeOfFBO() { return m_stageSizes.empty() ? Size{} : m_stageSizes.back(); }

Size LumioAverageColor::outputFrameSize() const { return m_stageSizes.empty() ? Size{} : m_stageSizes.back(); }

void LumioAverageColor::setOutputFBO()
{
    if (!m_stageFramebuffers.empty())
        glBindFramebuffer(GL_FRAMEBUFFER, m_stageFramebuffers.back().get());
}

void LumioAverageColor::recreateFilterFBO()
{
    // The cached maximum output size is forgotten too, and the stages come back on the next draw.
    m_cachedMaximumOutputSize = {};
    runSynchronouslyOnVideoProcessingQueue([this] { deleteStages(); });
}

void LumioAverageColor::destroyFilterFBO()
{
    // The stages are released on the processing queue and are built again by the next draw.
    runSynchronouslyOnVideoProcessingQueue([this] { deleteStages(); });
}

void LumioAverageColor::deleteOutputTexture()
{
    runSynchronouslyOnVideoProcessingQueue([this] { deleteStages(); });
}
