#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioColorKeyed.h"

// Keeps the colours near a key colour and turns the rest into opaque grey.
class LumioColorPickFilter : public LumioColorKeyed<LumioFilter> {
protected:
    LumioColorPickFilter();
};
