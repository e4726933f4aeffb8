/*
 * Reads the edge image back to the CPU and turns lit pixels into pairs of line segments. It then
 * draws all the segments additively into the filter's framebuffer on the GPU. Each call rebuilds
 * the read-back and vertex buffers from the current input size, and the two counters let callers
 * see how full the buffer got.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioParallelCoordinateLineTransformFilter.h"

#include <algorithm>

#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioTextureReadBack.h"

namespace {

const char* const s_parallelCoordinateLineTransformVertexShader = R"(attribute vec4 position;
void main()
{
    gl_Position = position;
}
)";

const char* const s_parallelCoordinateLineTransformFragmentShader = R"(void main()
{
    gl_FragColor = vec4(0.004, 0.004, 0.004, 1.0);
}
)";

}

LumioParallelCoordinateLineTransformFilter::LumioParallelCoordinateLineTransformFilter()
    : LumioFilter(s_parallelCoordinateLineTransformVertexShader, s_parallelCoordinateLineTransformFragmentShader)
{
}

void LumioParallelCoordinateLineTransformFilter::renderToTextureWithVertices(const GLfloat*, const GLfloat*,
                                                                             GLuint sourceTexture)
{
    // Skipped entirely when rendering is prevented; the previous output stays.
    if (m_preventRendering)
        return;
    LumioOpenGLESContext::useImageProcessingContext();
    // Waits for earlier GPU work on the source texture before reading it back.
    glFinish();
    const Size size = m_inputTextureSize;
    lumioReadTexture(sourceTexture, size, m_rawImagePixels);
    const int width = int(size.width), height = int(size.height);
    // Capacity is a quarter of the pixel count; for example, 640x480 gives 76800 pairs, or 614400
    // floats. An empty input gives 0, and the loop then adds nothing.
    m_maxLinePairsToRender = uint64_t(width) * uint64_t(height) / 4;
    m_lineCoordinates.resize(8 * m_maxLinePairsToRender);
    m_linePairsToRender = 0;
    // Only every second pixel index is visited. With an odd width, the visited columns alternate
    // from row to row.
    for (size_t pixel = 0; pixel < size_t(width) * size_t(height); pixel += 2) {
        // Pixels are RGBA bytes, so the red of pixel n is byte 4n.
        if (m_rawImagePixels[4 * pixel] == 0 || m_maxLinePairsToRender == 0)
            continue;
        // Column 0 maps to -1, and column 320 of a 640-wide image maps to 0.
        const GLfloat x = GLfloat(2.0 * double(pixel % size_t(width)) / width - 1);
        const GLfloat y = GLfloat(2.0 * double(pixel / size_t(width)) / height - 1);
        // Past the buffer's end the last pair is written again.
        const uint64_t slot = std::min(m_linePairsToRender, m_maxLinePairsToRender - 1);
        GLfloat* pair = &m_lineCoordinates[8 * slot];
        // Two GL_LINES segments, from (-1, -y) to (0, x) and from (0, x) to (1, y).
        const GLfloat segments[8] = {-1, -y, 0, x, 0, x, 1, y};
        std::copy(std::begin(segments), std::end(segments), pair);
        m_linePairsToRender = std::min(m_linePairsToRender + 1, m_maxLinePairsToRender);
    }
    LumioOpenGLESContext::setActiveShaderProgram(m_filterProgram);
    setFilterFBO();
    // Starting from black makes each output value count crossings only.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Each segment adds 0.004, so about 250 overlapping segments reach full brightness. Four
    // vertices are drawn per pair.
    lumioDrawAdditively(
        [&] { lumioDrawPositionsOnly(GL_LINES, m_lineCoordinates.data(), GLsizei(4 * m_linePairsToRender)); });
}
