#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioDifferenceBlendFilter;
class LumioLowPassFilter;

// What changed recently: the difference between each frame and the running average of the frames before; a still
// scene fades to black.
class LumioHighPassFilter : public LumioFilterGroup {
public:
    void setFilterStrength(double strength);
    double filterStrength() const;

protected:
    LumioHighPassFilter();

private:
    std::shared_ptr<LumioLowPassFilter> m_lowPassFilter;
    std::shared_ptr<LumioDifferenceBlendFilter> m_differenceBlendFilter;
};
