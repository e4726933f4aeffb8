/*
 * Declares the levels filter. Its setters write one channel or all of them into the stored vectors
 * and push the vectors to the shader at once.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Photo-editor levels per channel: input black and white points, a midtone exponent and an output range.
class LumioLevelsFilter : public LumioFilter {
public:
    // Applies the same levels to red, green and blue.
    void setMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setMin(GLfloat min, GLfloat gamma, GLfloat max);
    void setRedMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setRedMin(GLfloat min, GLfloat gamma, GLfloat max);
    void setGreenMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setGreenMin(GLfloat min, GLfloat gamma, GLfloat max);
    void setBlueMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    void setBlueMin(GLfloat min, GLfloat gamma, GLfloat max);
    // Pushes all five stored vectors to their uniforms; the setters already call it.
    void updateUniforms();

protected:
    LumioLevelsFilter();

private:
    // Writes one channel of every vector: 0 red, 1 green, 2 blue.
    void setChannel(size_t channel, GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut);
    GLint m_minUniform = -1;
    GLint m_midUniform = -1;
    GLint m_maxUniform = -1;
    GLint m_minOutputUniform = -1;
    GLint m_maxOutputUniform = -1;
    // Indexed 0 red, 1 green, 2 blue; zero until the constructor sets identity levels.
    LumioVector3 m_minVector = {};
    LumioVector3 m_midVector = {};
    LumioVector3 m_maxVector = {};
    LumioVector3 m_minOutputVector = {};
    LumioVector3 m_maxOutputVector = {};
};
