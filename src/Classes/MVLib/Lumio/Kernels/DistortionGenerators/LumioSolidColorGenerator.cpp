/*
 * Fills the output with one uniform colour and ignores the input texture. Once m_inputTextureSize
 * is non-empty, changing the colour or forcing a size redraws at once through renderNow, and a
 * newly added target receives the size and a frame straight away.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSolidColorGenerator.h"

#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

namespace {

const char* const s_solidColorGeneratorFragmentShader = R"(precision lowp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform vec4 color;
void main()
{
    gl_FragColor = color;
}
)";

}

LumioSolidColorGenerator::LumioSolidColorGenerator() : LumioFilter(s_solidColorGeneratorFragmentShader) {}

void LumioSolidColorGenerator::setColorRed(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    setColor({red, green, blue, alpha});
}

void LumioSolidColorGenerator::setColor(const LumioVector4& color)
{
    m_color.set(color);
    if (hasOutputSize())
        renderNow();
}

bool LumioSolidColorGenerator::hasOutputSize() const { return !m_inputTextureSize.isEmpty(); }

void LumioSolidColorGenerator::renderNow()
{
    // Runs on the video processing queue and waits for it, with an indefinite time, so the frame
    // is drawn before setColor returns.
    runSynchronouslyOnVideoProcessingQueue([this] { newFrameReadyAtTime(MediaTime::indefinite(), 0); });
}

void LumioSolidColorGenerator::forceProcessingAtSize(Size frameSize)
{
    LumioFilter::forceProcessingAtSize(frameSize);
    if (hasOutputSize())
        renderNow();
}

void LumioSolidColorGenerator::addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation)
{
    LumioFilter::addTarget(target, textureLocation);
    if (!target || !hasOutputSize())
        return;
    // Capturing by reference holds only because the block finishes before this call returns.
    runSynchronouslyOnVideoProcessingQueue([&] {
        target->setInputSize(outputFrameSize(), textureLocation);
        target->newFrameReadyAtTime(MediaTime::indefinite(), textureLocation);
    });
}
