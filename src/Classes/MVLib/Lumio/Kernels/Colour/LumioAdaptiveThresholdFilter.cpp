/*
 * Builds a three-stage graph. The input enters the grey stage, whose output goes both to the box
 * blur and directly to the threshold stage. The threshold stage compares the two and is the
 * group's output. The blur size lives only in the box blur stage, and both accessors forward to
 * it.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioAdaptiveThresholdFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioBoxBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrayscaleFilter.h"

namespace {

// Index 0 is the blurred grey, index 1 the grey itself.
const char* const s_thresholdFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main()
{
    highp float blurredInput = texture2D(inputImageTexture, textureCoordinate).r;
    highp float localLuminance = texture2D(inputImageTexture2, textureCoordinate2).r;
    highp float thresholdResult = step(blurredInput - 0.05, localLuminance);
    gl_FragColor = vec4(vec3(thresholdResult), 1.0);
}
)";

}

LumioAdaptiveThresholdFilter::LumioAdaptiveThresholdFilter()
    : m_luminanceFilter(makeLumio<LumioGrayscaleFilter>()),
      m_boxBlurFilter(makeLumio<LumioBoxBlurFilter>()),
      m_thresholdFilter(makeLumio<LumioTwoInputFilter>(s_thresholdFragmentShader))
{
    addFilter(m_luminanceFilter);
    addFilter(m_boxBlurFilter);
    addFilter(m_thresholdFilter);
    m_luminanceFilter->addTarget(m_boxBlurFilter);
    // These two indices must match the shader's texture order. Swapping them would compare the
    // blur against the grey instead. For example, grey 0.50 against surroundings blurred to 0.53
    // gives step(0.48, 0.50) = 1, white, while grey 0.40 there gives black.
    m_boxBlurFilter->addTarget(m_thresholdFilter, 0);
    m_luminanceFilter->addTarget(m_thresholdFilter, 1);
    setInitialFilters({m_luminanceFilter});
    setTerminalFilter(m_thresholdFilter);
}

// No copy is kept here, so blurSize() always reports what the box blur stage holds.
void LumioAdaptiveThresholdFilter::setBlurSize(double blurSize) { m_boxBlurFilter->setBlurSize(blurSize); }

double LumioAdaptiveThresholdFilter::blurSize() const { return m_boxBlurFilter->blurSize(); }
