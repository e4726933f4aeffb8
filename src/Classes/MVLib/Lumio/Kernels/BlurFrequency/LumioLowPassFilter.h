#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioBuffer;
class LumioDissolveBlendFilter;

// A running average over frames: each frame is mixed with the group's previous output, kept in a one-frame
// buffer, by the filter strength (larger averages over more frames). The first frame passes through unmixed: there
// is no earlier output yet, and mixing with the buffer's empty picture would darken it.
class LumioLowPassFilter : public LumioFilterGroup {
public:
    ~LumioLowPassFilter() override;

    void setFilterStrength(double strength);
    double filterStrength() const;

    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;

protected:
    LumioLowPassFilter();

private:
    std::shared_ptr<LumioBuffer> m_bufferFilter;
    std::shared_ptr<LumioDissolveBlendFilter> m_dissolveBlendFilter;
    bool m_hasMixedAFrame = false;
};
