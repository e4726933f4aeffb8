#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioPicture;

// A soft look from two lookup pictures ("lookup_soft_elegance_1.png", "lookup_soft_elegance_2.png"): the first
// look, a little of its own blur laid over it, then the second look. Without both pictures the group hands its
// input on unchanged.
class LumioSoftEleganceFilter : public LumioFilterGroup {
public:
    // The lookup pictures go through again, so that they reach their stages for the capture.
    void prepareForImageCapture() override;

protected:
    LumioSoftEleganceFilter();

private:
    std::shared_ptr<LumioPicture> m_lookupImageSource1;
    std::shared_ptr<LumioPicture> m_lookupImageSource2;
};
