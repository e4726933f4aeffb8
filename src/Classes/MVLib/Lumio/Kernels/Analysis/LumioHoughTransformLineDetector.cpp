/*
 * Detects lines in three stages: Canny edges, a parallel-coordinate line transform, and
 * thresholded non-maximum suppression to pick peaks. When a frame finishes in the last stage, the
 * lit peaks are read back, and each becomes a pair of line parameters for the lines block. The
 * threshold is the suppression stage's own, forwarded by the setter and getter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHoughTransformLineDetector.h"

#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioCannyEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioParallelCoordinateLineTransformFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdedNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioTextureReadBack.h"

LumioHoughTransformLineDetector::LumioHoughTransformLineDetector()
    : m_thresholdEdgeDetectionFilter(makeLumio<LumioCannyEdgeDetectionFilter>()),
      m_parallelCoordinateLineTransformFilter(makeLumio<LumioParallelCoordinateLineTransformFilter>()),
      m_nonMaximumSuppressionFilter(makeLumio<LumioThresholdedNonMaximumSuppressionFilter>())
{
    addFilter(m_thresholdEdgeDetectionFilter);
    addFilter(m_parallelCoordinateLineTransformFilter);
    addFilter(m_nonMaximumSuppressionFilter);
    m_thresholdEdgeDetectionFilter->addTarget(m_parallelCoordinateLineTransformFilter);
    m_parallelCoordinateLineTransformFilter->addTarget(m_nonMaximumSuppressionFilter);
    setInitialFilters({m_thresholdEdgeDetectionFilter});
    setTerminalFilter(m_nonMaximumSuppressionFilter);
    // The stage lives only as long as the detector, whose destructor takes the block away again.
    m_nonMaximumSuppressionFilter->setFrameProcessingCompletionBlock(
        [this](LumioOutput&, const MediaTime& frameTime) { extractLineParametersFromImageAtFrameTime(frameTime); });
    // A peak must reach 0.2 to be reported by default.
    setLineDetectionThreshold(0.2);
}

LumioHoughTransformLineDetector::~LumioHoughTransformLineDetector()
{
    m_nonMaximumSuppressionFilter->setFrameProcessingCompletionBlock(nullptr);
}

void LumioHoughTransformLineDetector::setLineDetectionThreshold(double threshold)
{
    m_nonMaximumSuppressionFilter->setThreshold(threshold);
}

double LumioHoughTransformLineDetector::lineDetectionThreshold() const
{
    return m_nonMaximumSuppressionFilter->threshold();
}

void LumioHoughTransformLineDetector::setLinesDetectedBlock(LumioLinesDetectedBlock block)
{
    // The block is swapped on the processing queue, where extraction calls it. The reference
    // capture relies on the call finishing before this method returns.
    runSynchronouslyOnVideoProcessingQueue([&] { m_linesDetectedBlock = std::move(block); });
}

void LumioHoughTransformLineDetector::extractLineParametersFromImageAtFrameTime(const MediaTime& frameTime)
{
    LumioOpenGLESContext::useImageProcessingContext();
    const Size size = m_nonMaximumSuppressionFilter->sizeOfFBO();
    // Reads the suppression stage's output at its framebuffer size into a buffer that is reused
    // across frames.
    lumioReadTexture(m_nonMaximumSuppressionFilter->textureForOutput(), size, m_rawImagePixels);
    GLfloat* line = m_linesArray.data();
    // Each peak maps to u and v in -1..1. Column 480 of 640 gives u = 0.5, so the pair is (1 -
    // 1/0.5, v/0.5) = (-1, 2v). Column 160 gives u = -0.5 and a first value of 1.
    const size_t count = lumioForEachLitPixel(m_rawImagePixels, size, kMaximumLines, [&](int column, int row) {
        const double u = 2.0 * column / size.width - 1;
        const double v = 2.0 * row / size.height - 1;
        // Near the centre column, where dividing by u would blow up, the first value is a fixed
        // 100000 and the second is v itself.
        if (u > -0.05 && u < 0.05) {
            *line++ = 100000.0f;
            *line++ = GLfloat(v);
        } else {
            *line++ = GLfloat(u < 0 ? -1 / u - 1 : 1 - 1 / u);
            *line++ = GLfloat(v / u);
        }
    });
    if (m_linesDetectedBlock)
        m_linesDetectedBlock(m_linesArray.data(), unsigned(count), frameTime);
}
