#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Mixes the two inputs by a fixed amount, alpha included.
class LumioDissolveBlendFilter : public LumioTwoInputFilter {
public:
    void setMix(double mix);
    double mix() const { return m_mix; }
    // At a mix of 0 the blend is its first input, at 1 its second: set, it hands that input on without drawing.
    // Only for inputs of one size (the output has the first input's size) whose textures outlive the targets' use
    // of them.
    void setPassesWholeInputs(bool passes) { m_passesWholeInputs = passes; }

protected:
    LumioDissolveBlendFilter();
    void drawBothInputsAtTime(const MediaTime& frameTime) override;

private:
    GLint m_mixturePercentUniform = -1;
    double m_mix = {};
    bool m_passesWholeInputs = false;
};
