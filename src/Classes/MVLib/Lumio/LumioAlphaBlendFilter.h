#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Lays the overlay over the base by its own alpha times the mix, keeping the base's alpha.
class LumioAlphaBlendFilter : public LumioTwoInputFilter {
public:
    void setMix(double mix);
    double mix() const { return m_mix; }

protected:
    LumioAlphaBlendFilter();

private:
    GLint m_mixturePercentUniform = -1;
    double m_mix = {};
};
