#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Lays the overlay over the base by its alpha, alpha included.
class LumioSourceOverBlendFilter : public LumioTwoInputFilter {
protected:
    LumioSourceOverBlendFilter();
};
