#pragma once
#include <optional>

#include "platform/foundation/Geometry.h"
#include "src/Classes/MVLib/Lumio/Core/LumioRotationMode.h"

// Height over width of the picture as the filter sees it (width over height for a rotation that swaps the axes),
// when an input size change brings a new one: none for an empty size or an unchanged stored size.
inline std::optional<double> lumioAspectRatioForNewInputSize(Size previous, Size stored, Size given,
                                                             LumioRotationMode rotation)
{
    if (given.isEmpty() || stored == previous)
        return std::nullopt;
    return lumioRotationSwapsWidthAndHeight(rotation) ? given.width / given.height : given.height / given.width;
}
