#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioPicture;

// A look made by one lookup picture from the bundle through a lookup stage. Without the picture the group hands
// its input on unchanged. Base of the single-picture looks.
class LumioLookupPresetFilter : public LumioFilterGroup {
public:
    // The lookup picture goes through again, so that it reaches its stage for the capture.
    void prepareForImageCapture() override;

protected:
    LumioLookupPresetFilter(const std::string& className, const std::string& lookupFileName);

private:
    std::shared_ptr<LumioPicture> m_lookupImageSource;
};
