/*
 * Implements a generator that draws one point sprite per given position with its own vertex and
 * fragment shaders. It clears the output to transparent black first and then tells its targets
 * about the frame. All of its drawing happens inside renderCrosshairsFromArray on the video
 * processing queue.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCrosshairGenerator.h"

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"

namespace {

// Positions in 0..1 map to clip space −1..1. For a width of 5, each point is 6 pixels wide,
// pointSpacing is 0.2, and centerLocation is 0.2 × ceil(2.5) = 0.6 on both axes.
const char* const s_crosshairGeneratorVertexShader = R"(attribute vec4 position;
uniform float crosshairWidth;
varying vec2 centerLocation;
varying float pointSpacing;
void main()
{
    gl_Position = vec4(((position.xy * 2.0) - 1.0), 0.0, 1.0);
    gl_PointSize = crosshairWidth + 1.0;
    pointSpacing = 1.0 / crosshairWidth;
    centerLocation = vec2(pointSpacing * ceil(crosshairWidth / 2.0), pointSpacing * ceil(crosshairWidth / 2.0));
}
)";

// A fragment is lit when it lies within 0.09 of the centre line on one axis and beyond
// pointSpacing on the other. The colour and alpha both follow that test, and everything else stays
// transparent.
const char* const s_crosshairGeneratorFragmentShader = R"(uniform lowp vec3 crosshairColor;
varying highp vec2 centerLocation;
varying highp float pointSpacing;
void main()
{
    lowp vec2 distanceFromCenter = abs(centerLocation - gl_PointCoord.xy);
    lowp float axisTest = step(pointSpacing, gl_PointCoord.y) * step(distanceFromCenter.x, 0.09)
        + step(pointSpacing, gl_PointCoord.x) * step(distanceFromCenter.y, 0.09);
    gl_FragColor = vec4(crosshairColor * axisTest, axisTest);
}
)";

}

LumioCrosshairGenerator::LumioCrosshairGenerator()
    : LumioFilter(s_crosshairGeneratorVertexShader, s_crosshairGeneratorFragmentShader)
{
}

// The three components become the `crosshairColor` uniform.
void LumioCrosshairGenerator::setCrosshairColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    m_crosshairColor.set({red, green, blue});
}

void LumioCrosshairGenerator::renderCrosshairsFromArray(const GLfloat* points, size_t count, const MediaTime& frameTime)
{
    // While rendering is prevented, the call returns before it reads the points.
    if (m_preventRendering)
        return;
    // The call is synchronous, so the by-reference capture and the caller's `points` are only
    // needed for this call.
    runSynchronouslyOnVideoProcessingQueue([&] {
        // The points are copied into a member that stays alive for the draw. That is 2 × count
        // floats.
        m_positions.assign(points, points + 2 * count);
        LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
        setFilterFBO();
        // The uniforms, including colour and width, must be set after the program is made active.
        setUniformsForProgramAtIndex(0);
        // Clearing to zero alpha leaves everything outside the crosses transparent.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        lumioDrawPositionsOnly(GL_POINTS, m_positions.data(), GLsizei(count));
        informTargetsAboutNewFrameAtTime(frameTime);
    });
}
