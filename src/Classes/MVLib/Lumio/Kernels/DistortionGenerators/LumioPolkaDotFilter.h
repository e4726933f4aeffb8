#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPixellateFilter.h"

// Coloured round dots on black: one per cell, in the colour at the cell's centre, dotScaling of the cell wide.
class LumioPolkaDotFilter : public LumioPixellateFilter {
public:
    void setDotScaling(double dotScaling) { m_dotScaling.set(dotScaling); }
    double dotScaling() const { return m_dotScaling.value(); }

protected:
    LumioPolkaDotFilter();

private:
    LumioUniform<double> m_dotScaling{*this, "dotScaling", 0.9};
};
