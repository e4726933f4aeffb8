#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Difference blend, keeping the base's alpha.
class LumioDifferenceBlendFilter : public LumioTwoInputFilter {
protected:
    LumioDifferenceBlendFilter();
};
