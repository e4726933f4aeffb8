#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioColorKeyed.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Shows the overlay where the base shows the key colour.
class LumioChromaKeyBlendFilter : public LumioColorKeyed<LumioTwoInputFilter> {
protected:
    LumioChromaKeyBlendFilter();
};
