/*
 * Declares the levels setters and the five vector uniforms, whose components hold red, green and
 * blue in that order.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Photo-editor levels per channel: input black and white points, a midtone exponent and an output range.
class LumioLevelsFilter : public LumioFilter {
public:
    void setMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setMin(GLfloat min, GLfloat gamma, GLfloat max);
    void setRedMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setRedMin(GLfloat min, GLfloat gamma, GLfloat max);
    void setGreenMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setGreenMin(GLfloat min, GLfloat gamma, GLfloat max);
    void setBlueMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setBlueMin(GLfloat min, GLfloat gamma, GLfloat max);
    void updateUniforms();

protected:
    LumioLevelsFilter();

private:
    // Changes one component in all five vectors; the callers pass 0 for red, 1 for green and 2 for
    // blue.
    void setChannel(size_t channel, GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    // The defaults pass colours through unchanged: spread equals the colour, the exponent 1 keeps
    // it, and mixing from 0 to 1 returns it.
    LumioUniform<LumioVector3> m_minVector{*this, "levelMinimum", {0, 0, 0}};
    LumioUniform<LumioVector3> m_midVector{*this, "levelMiddle", {1, 1, 1}};
    LumioUniform<LumioVector3> m_maxVector{*this, "levelMaximum", {1, 1, 1}};
    LumioUniform<LumioVector3> m_minOutputVector{*this, "minOutput", {0, 0, 0}};
    LumioUniform<LumioVector3> m_maxOutputVector{*this, "maxOutput", {1, 1, 1}};
};
