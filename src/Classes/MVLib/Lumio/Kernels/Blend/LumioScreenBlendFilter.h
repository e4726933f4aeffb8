#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Screen blend, all four channels.
class LumioScreenBlendFilter : public LumioTwoInputFilter {
protected:
    LumioScreenBlendFilter();
};
