#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioMotionDetector.h"

#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioAverageColor.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLowPassFilter.h"

namespace {

// Moving pixels carry their own coordinate, so that the average of the picture holds the centroid times the moving
// fraction, and the fraction itself in alpha.
const char* const s_comparisonFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
void main()
{
    lowp vec3 frame = texture2D(inputImageTexture, textureCoordinate).rgb;
    lowp vec3 average = texture2D(inputImageTexture2, textureCoordinate2).rgb;
    lowp float moves = step(0.2, distance(frame, average));
    gl_FragColor = moves * vec4(textureCoordinate.x, textureCoordinate.y, 1.0, 1.0);
}
)";

// The comparison stage: a two-input filter of that shader alone.
class LumioFrameComparisonFilter : public LumioTwoInputFilter {
protected:
    LumioFrameComparisonFilter() : LumioTwoInputFilter(s_comparisonFragmentShader) {}
};

}

LumioMotionDetector::LumioMotionDetector()
    : m_lowPassFilter(makeLumio<LumioLowPassFilter>()),
      m_frameComparisonFilter(makeLumio<LumioFrameComparisonFilter>()),
      m_averageColor(makeLumio<LumioAverageColor>())
{
    addFilter(m_lowPassFilter);
    addFilter(m_frameComparisonFilter);
    addFilter(m_averageColor);
    m_lowPassFilter->addTarget(m_frameComparisonFilter, 1);
    m_frameComparisonFilter->addTarget(m_averageColor);
    setInitialFilters({m_lowPassFilter, m_frameComparisonFilter});
    setTerminalFilter(m_frameComparisonFilter);
    // The stage lives only as long as the detector, whose destructor takes the block away again.
    m_averageColor->setColorAverageProcessingFinishedBlock(
        [this](double red, double green, double, double alpha, const MediaTime& frameTime) {
            if (m_motionDetectionBlock)
                m_motionDetectionBlock({red / alpha, green / alpha}, alpha, frameTime);
        });
    setLowPassFilterStrength(0.5);
}

LumioMotionDetector::~LumioMotionDetector() { m_averageColor->setColorAverageProcessingFinishedBlock(nullptr); }

void LumioMotionDetector::setLowPassFilterStrength(double strength) { m_lowPassFilter->setFilterStrength(strength); }

double LumioMotionDetector::lowPassFilterStrength() const { return m_lowPassFilter->filterStrength(); }

void LumioMotionDetector::setMotionDetectionBlock(LumioMotionDetectionBlock block)
{
    runSynchronouslyOnVideoProcessingQueue([&] { m_motionDetectionBlock = std::move(block); });
}
