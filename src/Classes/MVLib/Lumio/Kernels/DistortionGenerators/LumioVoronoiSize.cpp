/*
 * Checks a seed texture's size by comparing the base-2 logarithms of its sides.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioVoronoiSize.h"

#include <cmath>

#include "platform/foundation/Log.h"

bool lumioVoronoiSizeIsValid(Size size, const std::string& powerOfTwoMessage)
{
    const double widthExponent = std::log2(size.width);
    const double heightExponent = std::log2(size.height);
    if (widthExponent != heightExponent) {
        zlog::info("Voronoi point texture must be square");
        return false;
    }
    // 512×512 gives 9 on each side and passes; 300×300 gives about 8.23 and is logged with both
    // sides.
    if (widthExponent != std::floor(widthExponent)) {
        zlog::info(powerOfTwoMessage, size.width, ", ", size.height);
        return false;
    }
    return true;
}
