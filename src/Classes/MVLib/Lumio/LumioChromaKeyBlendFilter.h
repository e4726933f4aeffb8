#pragma once
#include "src/Classes/MVLib/Lumio/LumioColorKeyed.h"
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Shows the overlay where the base shows the key colour.
class LumioChromaKeyBlendFilter : public LumioColorKeyed<LumioTwoInputFilter> {
protected:
    LumioChromaKeyBlendFilter();
};
