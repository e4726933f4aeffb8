/*
 * Adds key-colour controls to a kernel of one or two inputs. The protected constructor first looks
 * up the thresholdSensitivity, smoothing and colorToReplace uniforms in the kernel's program, then
 * sends the defaults through the setters, so any later setter call overrides them. Each float
 * setter keeps its value for the getter and sends it to its uniform. The key colour is sent but
 * not stored, so it has no getter.
 */
#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// The key colour of a kernel of one input or two (`Kernel`) whose shader has kLumioColorKeyDeclarations: pure
// green by default, with a threshold sensitivity of 0.4 and a smoothing of 0.1.
template<class Kernel>
class LumioColorKeyed : public Kernel {
public:
    void setThresholdSensitivity(float thresholdSensitivity)
    {
        m_thresholdSensitivity = thresholdSensitivity;
        this->setFloat(GLfloat(thresholdSensitivity), m_thresholdSensitivityUniform);
    }
    float thresholdSensitivity() const { return m_thresholdSensitivity; }
    void setSmoothing(float smoothing)
    {
        m_smoothing = smoothing;
        this->setFloat(GLfloat(smoothing), m_smoothingUniform);
    }
    float smoothing() const { return m_smoothing; }
    // Takes all three components despite its name, and only uploads them without keeping a copy.
    void setColorToReplaceRed(GLfloat red, GLfloat green, GLfloat blue)
    {
        this->setVec3({red, green, blue}, m_colorToReplaceUniform);
    }

protected:
    explicit LumioColorKeyed(const std::string& fragmentShader) : Kernel(fragmentShader)
    {
        // These lookups must come before the setters below, which send to these indices; the
        // indices hold -1 until then.
        m_thresholdSensitivityUniform = this->m_filterProgram->uniformIndex("thresholdSensitivity");
        m_smoothingUniform = this->m_filterProgram->uniformIndex("smoothing");
        m_colorToReplaceUniform = this->m_filterProgram->uniformIndex("colorToReplace");
        setThresholdSensitivity(0.4f);
        setSmoothing(0.1f);
        setColorToReplaceRed(0, 1, 0);
    }

private:
    GLint m_thresholdSensitivityUniform = -1;
    float m_thresholdSensitivity = {};
    GLint m_smoothingUniform = -1;
    float m_smoothing = {};
    GLint m_colorToReplaceUniform = -1;
};
