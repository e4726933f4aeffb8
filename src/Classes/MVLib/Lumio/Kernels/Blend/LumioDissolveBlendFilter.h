#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Mixes the two inputs by a fixed amount, alpha included.
class LumioDissolveBlendFilter : public LumioTwoInputFilter {
public:
    void setMix(double mix) { m_mix.set(mix); }
    double mix() const { return m_mix.value(); }
    // At a mix of 0 the blend is its first input, at 1 its second: set, it hands that input on without drawing.
    // Only for inputs of one size (the output has the first input's size) whose textures outlive the targets' use
    // of them.
    void setPassesWholeInputs(bool passes) { m_passesWholeInputs = passes; }

protected:
    LumioDissolveBlendFilter();
    void drawBothInputsAtTime(const MediaTime& frameTime) override;

private:
    LumioUniform<double> m_mix{*this, "mixturePercent", 0.5};
    bool m_passesWholeInputs = false;
};
