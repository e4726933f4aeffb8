#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTintFilter.h"

// Mixes the channels into grey by the colour's weights and adds the intensity; alpha 1.
class LumioChannelFilter : public LumioTintFilter {
protected:
    LumioChannelFilter();
};
