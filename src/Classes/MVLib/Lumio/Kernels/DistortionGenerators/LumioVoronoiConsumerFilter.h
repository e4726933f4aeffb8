#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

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
    Size m_sizeInPixels;
    // The program is shared with every other consumer and keeps the size the last of them set: this one draws
    // with its own.
    LumioUniform<Size> m_size{*this, "size"};
};
