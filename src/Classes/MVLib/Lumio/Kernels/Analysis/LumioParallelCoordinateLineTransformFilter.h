#pragma once
#include <cstdint>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// The line-detection accumulator: every second lit pixel (red not 0) of the input, at (x, y) in clip coordinates,
// adds the two segments (-1, -y) to (0, x) and (0, x) to (1, y) in parallel-coordinate space, so that points on one
// line make segments that cross in one place. Output of the input's size, brighter where more segments cross.
class LumioParallelCoordinateLineTransformFilter : public LumioFilter {
public:
    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;

    uint64_t maxLinePairsToRender() const { return m_maxLinePairsToRender; }
    uint64_t linePairsToRender() const { return m_linePairsToRender; }

protected:
    LumioParallelCoordinateLineTransformFilter();

private:
    // Processing queue; both follow the input's size.
    std::vector<uint8_t> m_rawImagePixels;
    std::vector<GLfloat> m_lineCoordinates;   // 8 floats a pair of segments
    uint64_t m_maxLinePairsToRender = 0;
    uint64_t m_linePairsToRender = 0;
};
