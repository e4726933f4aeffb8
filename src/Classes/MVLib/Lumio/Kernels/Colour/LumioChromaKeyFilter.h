#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioColorKeyed.h"

// Makes the colours near a key colour transparent.
class LumioChromaKeyFilter : public LumioColorKeyed<LumioFilter> {
protected:
    LumioChromaKeyFilter();
};
