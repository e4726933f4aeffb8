#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Divide blend of the base by the overlay.
class LumioDivideBlendFilter : public LumioTwoInputFilter {
protected:
    LumioDivideBlendFilter();
};
