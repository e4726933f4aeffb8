/*
 * Turns (slope, intercept) pairs into clip-space endpoints in a buffer that is reused from call to
 * call, and draws them as GL lines into the filter's framebuffer on the processing queue, then
 * tells the targets the frame time. renderToTextureWithVertices does nothing, so only
 * renderLinesFromArray produces frames.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioLineGenerator.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"

namespace {

// Positions arrive already in clip coordinates; no texture is sampled.
const char* const s_lineGeneratorVertexShader = R"(attribute vec4 position;
void main()
{
    gl_Position = position;
}
)";

const char* const s_lineGeneratorFragmentShader = R"(uniform lowp vec3 lineColor;
void main()
{
    gl_FragColor = vec4(lineColor, 1.0);
}
)";

}

LumioLineGenerator::LumioLineGenerator() : LumioFilter(s_lineGeneratorVertexShader, s_lineGeneratorFragmentShader)
{
    // Also applies glLineWidth once at construction.
    setLineWidth(1.0);
}

void LumioLineGenerator::setLineWidth(double lineWidth)
{
    m_lineWidth = lineWidth;
    // The block runs synchronously, so capturing the parameter by reference stays valid. Line
    // width is context state rather than program state, so renderLinesFromArray sets it again
    // before each draw.
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
        glLineWidth(GLfloat(lineWidth));
    });
}

void LumioLineGenerator::setLineColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    m_lineColor.set({red, green, blue});
}

void LumioLineGenerator::renderLinesFromArray(const GLfloat* lines, size_t count, const MediaTime& frameTime)
{
    if (m_preventRendering)
        return;
    if (count > kMaximumLineCount) {
        zlog::error("LumioLineGenerator: ", count, " lines given, drawing the first ", kMaximumLineCount);
        count = kMaximumLineCount;
    }
    runSynchronouslyOnVideoProcessingQueue([&] {
        // Allocated once at full size, with 4 floats per line (two x, y endpoints), so no later
        // call grows the buffer.
        if (m_lineCoordinates.empty())
            m_lineCoordinates.resize(4 * kMaximumLineCount);
        for (size_t line = 0; line < count; ++line) {
            const GLfloat slope = lines[2 * line];
            const GLfloat intercept = lines[2 * line + 1];
            GLfloat* end = &m_lineCoordinates[4 * line];
            // A vertical line runs from (intercept, -1) to (intercept, 1). Otherwise y = slope x +
            // intercept is taken at x = -1 and x = 1: slope 0.5 and intercept 0.2 give (-1, -0.3)
            // to (1, 0.7).
            if (slope > 9000.0f) {
                end[0] = intercept;
                end[1] = -1;
                end[2] = intercept;
                end[3] = 1;
            } else {
                end[0] = -1;
                end[1] = intercept - slope;
                end[2] = 1;
                end[3] = intercept + slope;
            }
        }
        LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
        setFilterFBO();
        setUniformsForProgramAtIndex(0);
        glLineWidth(GLfloat(m_lineWidth));
        // The clear is transparent black and the drawing is additive, so overlapping lines add
        // their colours.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Two vertices per line.
        lumioDrawAdditively([&] { lumioDrawPositionsOnly(GL_LINES, m_lineCoordinates.data(), GLsizei(2 * count)); });
        informTargetsAboutNewFrameAtTime(frameTime);
    });
}
