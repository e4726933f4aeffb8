#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The key colour of a kernel of one input or two (`Kernel`) whose shader has kLumioColorKeyDeclarations: pure
// green by default, with a threshold sensitivity of 0.4 and a smoothing of 0.1.
template<class Kernel>
class LumioColorKeyed : public Kernel {
public:
    void setThresholdSensitivity(float thresholdSensitivity) { m_thresholdSensitivity.set(thresholdSensitivity); }
    float thresholdSensitivity() const { return m_thresholdSensitivity.value(); }
    void setSmoothing(float smoothing) { m_smoothing.set(smoothing); }
    float smoothing() const { return m_smoothing.value(); }
    void setColorToReplaceRed(GLfloat red, GLfloat green, GLfloat blue) { m_colorToReplace.set({red, green, blue}); }

protected:
    explicit LumioColorKeyed(const std::string& fragmentShader) : Kernel(fragmentShader) {}

private:
    LumioUniform<float> m_thresholdSensitivity{*this, "thresholdSensitivity", 0.4f};
    LumioUniform<float> m_smoothing{*this, "smoothing", 0.1f};
    LumioUniform<LumioVector3> m_colorToReplace{*this, "colorToReplace", {0, 1, 0}};
};
