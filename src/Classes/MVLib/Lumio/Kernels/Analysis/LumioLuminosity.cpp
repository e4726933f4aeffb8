/*
 * Measures a frame's mean luminance by reusing the average-colour reduction with two shaders. The
 * first stage turns each of its four corner samples into luminance and writes their mean as grey.
 * Each later stage averages the red of four such grey samples. The read-back pixels then arrive in
 * reportAverage, which turns them into one number for the block.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioLuminosity.h"

#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

namespace {

const std::string s_samples = std::string("precision highp float;\n") + kLumioFourCornerSamplingFragmentDeclarations;

// The weights sum to 1, so white input gives luminance 1. The grey result goes into all three
// channels, and later stages rely on that by reading red alone.
const std::string s_firstStageFragmentShader = s_samples + R"(const highp vec3 W = vec3(0.2125, 0.7154, 0.0721);
void main()
{
    highp float luminance = dot(texture2D(inputImageTexture, upperLeftInputTextureCoordinate).rgb, W)
        + dot(texture2D(inputImageTexture, upperRightInputTextureCoordinate).rgb, W)
        + dot(texture2D(inputImageTexture, lowerLeftInputTextureCoordinate).rgb, W)
        + dot(texture2D(inputImageTexture, lowerRightInputTextureCoordinate).rgb, W);
    gl_FragColor = vec4(vec3(0.25 * luminance), 1.0);
}
)";

const std::string s_laterStageFragmentShader = s_samples + R"(void main()
{
    highp float luminance = texture2D(inputImageTexture, upperLeftInputTextureCoordinate).r
        + texture2D(inputImageTexture, upperRightInputTextureCoordinate).r
        + texture2D(inputImageTexture, lowerLeftInputTextureCoordinate).r
        + texture2D(inputImageTexture, lowerRightInputTextureCoordinate).r;
    gl_FragColor = vec4(vec3(0.25 * luminance), 1.0);
}
)";

}

LumioLuminosity::LumioLuminosity() : LumioAverageColor(s_firstStageFragmentShader, s_laterStageFragmentShader) {}

void LumioLuminosity::setLuminosityProcessingFinishedBlock(LumioLuminosityProcessingFinishedBlock block)
{
    // Capturing by reference is fine because the call waits for the queue, and the queue is where
    // reportAverage reads the block.
    runSynchronouslyOnVideoProcessingQueue([&] { m_luminosityProcessingFinishedBlock = std::move(block); });
}

// A report is wanted only after a block has been set.
bool LumioLuminosity::hasReport() const { return bool(m_luminosityProcessingFinishedBlock); }

void LumioLuminosity::reportAverage(const std::vector<uint8_t>& pixels, bool wholeInput, const MediaTime& frameTime)
{
    // Without the whole input, the pixels are grey from the stages, so the red mean already is the
    // luminance.
    if (!wholeInput) {
        m_luminosityProcessingFinishedBlock(channelMean(pixels, 0), frameTime);
        return;
    }
    // Here the channel means get the shader's weights; for example, means of 1, 0 and 0 give
    // 0.2125.
    const double luminance =
        0.2125 * channelMean(pixels, 0) + 0.7154 * channelMean(pixels, 1) + 0.0721 * channelMean(pixels, 2);
    m_luminosityProcessingFinishedBlock(luminance, frameTime);
}
