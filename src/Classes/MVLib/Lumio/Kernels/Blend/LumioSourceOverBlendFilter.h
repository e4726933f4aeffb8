#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Lays the overlay over the base by its alpha, alpha included.
class LumioSourceOverBlendFilter : public LumioTwoInputFilter {
protected:
    LumioSourceOverBlendFilter();
};
