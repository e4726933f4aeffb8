#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Lays the overlay over the base by its own alpha times the mix, keeping the base's alpha.
class LumioAlphaBlendFilter : public LumioTwoInputFilter {
public:
    void setMix(double mix) { m_mix.set(mix); }
    double mix() const { return m_mix.value(); }

protected:
    LumioAlphaBlendFilter();

private:
    LumioUniform<double> m_mix{*this, "mixturePercent", 0.5};
};
