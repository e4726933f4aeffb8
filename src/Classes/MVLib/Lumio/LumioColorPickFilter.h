#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Keeps the colours near a key colour and turns the rest into opaque grey.
class LumioColorPickFilter : public LumioFilter {
public:
    void setThresholdSensitivity(float thresholdSensitivity);
    float thresholdSensitivity() const { return m_thresholdSensitivity; }
    void setSmoothing(float smoothing);
    float smoothing() const { return m_smoothing; }
    void setColorToReplaceRed(GLfloat red, GLfloat green, GLfloat blue);

protected:
    LumioColorPickFilter();

private:
    GLint m_thresholdSensitivityUniform = -1;
    float m_thresholdSensitivity = {};
    GLint m_smoothingUniform = -1;
    float m_smoothing = {};
    GLint m_colorToReplaceUniform = -1;
};
