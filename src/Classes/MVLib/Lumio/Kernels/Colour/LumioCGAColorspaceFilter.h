#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// The four-colour palette of old displays on a 200 x 320 grid; equal distances go to the earlier of black, white,
// cyan, magenta.
class LumioCGAColorspaceFilter : public LumioFilter {
protected:
    LumioCGAColorspaceFilter();
};
