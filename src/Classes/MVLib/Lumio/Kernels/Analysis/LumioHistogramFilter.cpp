/*
 * Builds a histogram by reading the input texture back as RGBA bytes and drawing every sampled
 * pixel as a one-pixel point, whose x position is the pixel's value. Additive blending then sums
 * the hits into bins. Each counted channel has its own program. The RGB type draws three programs
 * over the same vertex data, each writing only its own colour channel.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramFilter.h"

#include <algorithm>
#include <string>

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioTextureReadBack.h"

namespace {

// A point of width 1 placed on a pixel border may land on either side; half a bin further it sits in the centre of
// column v.
std::string channelVertexShader(const char* value, const char* factor)
{
    // Values arrive as raw bytes 0..255, and each column is 1/128 of clip space wide. Value 128
    // lands at x = 0.00390625, the centre of column 128. y = 0 puts the point in the middle row of
    // three.
    return std::string("attribute vec4 position;\nvarying vec3 colorFactor;\nvoid main()\n{\n")
        + "    colorFactor = vec3(" + factor + ");\n" + "    gl_Position = vec4(-1.0 + (" + value
        + ") * 0.0078125 + 0.00390625, 0.0, 0.0, 1.0);\n" + "    gl_PointSize = 1.0;\n}\n";
}

// Each point adds 1/256 to its channel's bin, so 256 hits bring a bin to 1.
const char* const s_histogramFragmentShader = R"(varying lowp vec3 colorFactor;
void main()
{
    gl_FragColor = vec4(colorFactor * 0.00390625, 1.0);
}
)";

// The weights sum to 1.0000, so luminance stays within the byte range 0..255 like a single
// channel.
const char* const s_luminance = "dot(position.xyz, vec3(0.2125, 0.7154, 0.0721))";

std::string vertexShaderFor(LumioHistogramType type)
{
    switch (type) {
    case LumioHistogramGreen: return channelVertexShader("position.y", "0.0, 1.0, 0.0");
    case LumioHistogramBlue: return channelVertexShader("position.z", "0.0, 0.0, 1.0");
    case LumioHistogramLuminance: return channelVertexShader(s_luminance, "1.0, 1.0, 1.0");
    case LumioHistogramRed:
    case LumioHistogramRGB: break;
    }
    // Red and RGB both start with the red program; for RGB, the constructor adds the green and
    // blue programs.
    return channelVertexShader("position.x", "1.0, 0.0, 0.0");
}

}

LumioHistogramFilter::LumioHistogramFilter(LumioHistogramType type)
    : LumioFilter(vertexShaderFor(type), s_histogramFragmentShader), m_histogramType(type)
{
    if (type != LumioHistogramRGB)
        return;
    // The extra programs are built on the processing queue, inside the shared image-processing
    // context.
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext& context = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext();
        m_secondFilterProgram = context.setUpProgram(vertexShaderFor(LumioHistogramGreen), s_histogramFragmentShader,
                                                     {}, __FILE__, __LINE__);
        m_thirdFilterProgram = context.setUpProgram(vertexShaderFor(LumioHistogramBlue), s_histogramFragmentShader, {},
                                                    __FILE__, __LINE__);
    });
}

void LumioHistogramFilter::setDownsamplingFactor(uint64_t factor)
{
    runSynchronouslyOnVideoProcessingQueue([&] { m_downsamplingFactor = factor; });
}

void LumioHistogramFilter::setInputSize(Size size, int)
{
    // While rendering is prevented, the input size is held as well.
    if (m_preventRendering)
        return;
    m_inputTextureSize = size;
}

void LumioHistogramFilter::renderToTextureWithVertices(const GLfloat*, const GLfloat*, GLuint sourceTexture)
{
    if (m_preventRendering)
        return;
    LumioOpenGLESContext::useImageProcessingContext();
    lumioReadTexture(sourceTexture, m_inputTextureSize, m_vertexSamplingCoordinates);
    const uint64_t factor = std::max<uint64_t>(m_downsamplingFactor, 1);
    // A 640 x 480 input reads back as 1,228,800 bytes, which is 307,200 pixels. With factor 16
    // that makes 19,200 points.
    const size_t points = m_vertexSamplingCoordinates.size() / 4 / factor;
    LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
    setFilterFBO();
    // The output is cleared each frame so that counts do not carry over between frames.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    lumioDrawAdditively([&] {
        drawPoints(m_filterProgram, points);
        if (m_histogramType == LumioHistogramRGB) {
            drawPoints(m_secondFilterProgram, points);
            drawPoints(m_thirdFilterProgram, points);
        }
    });
}

void LumioHistogramFilter::drawPoints(const std::shared_ptr<GLProgram>& program, size_t points)
{
    // An input with fewer pixels than one downsampling step draws nothing.
    if (points == 0)
        return;
    LumioOpenGLESContext::setActiveShaderProgram(program);
    // Factor 16 gives a 64-byte stride, so each point takes the first of 16 pixels. The point
    // count was rounded down, so the last point still lies inside the buffer.
    const GLsizei stride = GLsizei(4 * std::max<uint64_t>(m_downsamplingFactor, 1));
    lumioDrawAttributeZeroOnly(GL_POINTS, 4, GL_UNSIGNED_BYTE, stride, m_vertexSamplingCoordinates.data(),
                               GLsizei(points));
}
