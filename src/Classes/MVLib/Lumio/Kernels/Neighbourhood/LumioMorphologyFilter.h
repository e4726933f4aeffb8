#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"

// The base of dilation and erosion: the extreme (maximum or minimum) over the centre and up to four steps either
// side, first down the picture, then across it. Radius 0 and 1 take one step, above 4 four.
class LumioMorphologyFilter : public LumioTwoPassTextureSamplingFilter {
protected:
    enum class Extreme { Maximum, Minimum };
    // `rgba` takes the extreme of every channel; otherwise of red, as opaque grey.
    LumioMorphologyFilter(unsigned radius, Extreme extreme, bool rgba);
};
