#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Mixes the two inputs by a fixed amount, alpha included.
class LumioDissolveBlendFilter : public LumioTwoInputFilter {
public:
    void setMix(double mix);
    double mix() const { return m_mix; }

protected:
    LumioDissolveBlendFilter();

private:
    GLint m_mixturePercentUniform = -1;
    double m_mix = {};
};
