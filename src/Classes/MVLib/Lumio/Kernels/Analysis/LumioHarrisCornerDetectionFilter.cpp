/*
 * Finds corners with a four-stage group: XY derivatives, a fast blur, a cornerness shader, and
 * thresholded non-maximum suppression. When a frame finishes in the last stage, its completion
 * block reads that stage's output back. The lit pixels become x, y pairs for the corners block.
 * Subclasses can pass another measure, built with cornerMeasureShader, to the protected
 * constructor.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHarrisCornerDetectionFilter.h"

#include <chrono>

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdedNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioXYDerivativeFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioTextureReadBack.h"

namespace {

// The Harris response det - k·trace² with k = 0.04, where a and b are the blurred squared
// derivatives and z is their cross term.
const char* const s_harrisMeasure = "a * b - z * z - 0.04 * (a + b) * (a + b)";

}

LumioHarrisCornerDetectionFilter::LumioHarrisCornerDetectionFilter()
    : LumioHarrisCornerDetectionFilter(cornerMeasureShader(s_harrisMeasure))
{
}

LumioHarrisCornerDetectionFilter::LumioHarrisCornerDetectionFilter(const std::string& cornerDetectionFragmentShader)
    : m_derivativeFilter(makeLumio<LumioXYDerivativeFilter>()),
      m_blurFilter(makeLumio<LumioFastBlurFilter>()),
      m_harrisCornerDetectionFilter(makeLumio<LumioFilter>(cornerDetectionFragmentShader)),
      m_nonMaximumSuppressionFilter(makeLumio<LumioThresholdedNonMaximumSuppressionFilter>())
{
    addFilter(m_derivativeFilter);
    addFilter(m_blurFilter);
    addFilter(m_harrisCornerDetectionFilter);
    addFilter(m_nonMaximumSuppressionFilter);
    m_derivativeFilter->addTarget(m_blurFilter);
    m_blurFilter->addTarget(m_harrisCornerDetectionFilter);
    m_harrisCornerDetectionFilter->addTarget(m_nonMaximumSuppressionFilter);
    setInitialFilters({m_derivativeFilter});
    setTerminalFilter(m_nonMaximumSuppressionFilter);
    // The stage lives only as long as the detector, whose destructor takes the block away again.
    m_nonMaximumSuppressionFilter->setFrameProcessingCompletionBlock(
        [this](LumioOutput&, const MediaTime& frameTime) { extractCornerLocationsFromImageAtFrameTime(frameTime); });
    // The defaults go through the setters, so the sensitivity uniform reaches the shader and
    // m_sensitivity matches it.
    setBlurSize(1.0);
    setSensitivity(5.0);
    setThreshold(0.2);
}

LumioHarrisCornerDetectionFilter::~LumioHarrisCornerDetectionFilter()
{
    m_nonMaximumSuppressionFilter->setFrameProcessingCompletionBlock(nullptr);
}

std::string LumioHarrisCornerDetectionFilter::cornerMeasureShader(const std::string& cornernessExpression)
{
    // Only z arrives packed as (dx dy + 1) / 2, so it alone is unpacked back to -1..1; a and b are
    // used as stored.
    return R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float sensitivity;
void main()
{
    mediump vec3 derivatives = texture2D(inputImageTexture, textureCoordinate).rgb;
    mediump float a = derivatives.x;
    mediump float b = derivatives.y;
    mediump float z = derivatives.z * 2.0 - 1.0;
    mediump float cornerness = )"
        + cornernessExpression + R"(;
    gl_FragColor = vec4(vec3(cornerness * sensitivity), 1.0);
}
)";
}

void LumioHarrisCornerDetectionFilter::setBlurSize(double blurSize) { m_blurFilter->setBlurSize(blurSize); }

double LumioHarrisCornerDetectionFilter::blurSize() const { return m_blurFilter->blurSize(); }

void LumioHarrisCornerDetectionFilter::setSensitivity(double sensitivity)
{
    m_sensitivity = sensitivity;
    // m_sensitivity backs the getter, and the shader reads the same value as the uniform
    // "sensitivity".
    m_harrisCornerDetectionFilter->setFloat(GLfloat(sensitivity), "sensitivity");
}

void LumioHarrisCornerDetectionFilter::setThreshold(double threshold)
{
    m_nonMaximumSuppressionFilter->setThreshold(threshold);
}

double LumioHarrisCornerDetectionFilter::threshold() const { return m_nonMaximumSuppressionFilter->threshold(); }

void LumioHarrisCornerDetectionFilter::setCornersDetectedBlock(LumioCornersDetectedBlock block)
{
    // The block is swapped on the processing queue, where extraction calls it. The reference
    // capture of `block` relies on the call finishing before this method returns.
    runSynchronouslyOnVideoProcessingQueue([&] { m_cornersDetectedBlock = std::move(block); });
}

void LumioHarrisCornerDetectionFilter::extractCornerLocationsFromImageAtFrameTime(const MediaTime& frameTime)
{
    // The debug timing below covers the context switch, the read-back and the scan.
    const auto started = std::chrono::steady_clock::now();
    LumioOpenGLESContext::useImageProcessingContext();
    const Size size = m_nonMaximumSuppressionFilter->sizeOfFBO();
    // Reads the suppression stage's output at its framebuffer size into a buffer that is reused
    // across frames.
    lumioReadTexture(m_nonMaximumSuppressionFilter->textureForOutput(), size, m_rawImagePixels);
    GLfloat* corner = m_cornersArray.data();
    // The array has room for kMaximumCorners + 1 pairs, and kMaximumCorners is passed as the
    // limit. The count handed to the block is the value returned here. For example, column 320 of
    // a 640-wide output gives x = 0.5.
    const size_t count = lumioForEachLitPixel(m_rawImagePixels, size, kMaximumCorners, [&](int column, int row) {
        *corner++ = GLfloat(column / size.width);
        *corner++ = GLfloat(row / size.height);
    });
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    zlog::debug("Processing time : ", milliseconds, " ms");
    // With no block set, the read-back and the scan still run each frame.
    if (m_cornersDetectedBlock)
        m_cornersDetectedBlock(m_cornersArray.data(), unsigned(count), frameTime);
}
