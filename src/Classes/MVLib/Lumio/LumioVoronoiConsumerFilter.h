#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Colours a Voronoi diagram (input 1, as LumioJFAVoronoiFilter makes it) from a picture (input 0): every cell takes
// the picture's colour at its seed.
class LumioVoronoiConsumerFilter : public LumioTwoInputFilter {
public:
    // Logs and keeps the size when it is not square or not a power of two; the uniform is set only for a valid one.
    void setSizeInPixels(Size size);
    Size sizeInPixels() const { return m_sizeInPixels; }

protected:
    LumioVoronoiConsumerFilter();

private:
    GLint m_sizeUniform = -1;
    Size m_sizeInPixels;
};
