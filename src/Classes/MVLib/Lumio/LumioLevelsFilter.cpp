/*
 * Maps each colour channel through its own levels: clamp between an input black and white point,
 * bend with a midtone exponent, then spread over an output range. Alpha passes through. The
 * per-channel values live in five three-component vectors, and every change resends all five to
 * the shader through updateUniforms.
 */
#include "src/Classes/MVLib/Lumio/LumioLevelsFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

const char* const s_levelsFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump vec3 levelMinimum;
uniform mediump vec3 levelMiddle;
uniform mediump vec3 levelMaximum;
uniform mediump vec3 minOutput;
uniform mediump vec3 maxOutput;
void main()
{
    mediump vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump vec3 spread = min(max(c.rgb - levelMinimum, vec3(0.0)) / (levelMaximum - levelMinimum), vec3(1.0));
    gl_FragColor = vec4(mix(minOutput, maxOutput, pow(spread, 1.0 / levelMiddle)), c.a);
}
)";

}

LumioLevelsFilter::LumioLevelsFilter() : LumioFilter(s_levelsFragmentShader)
{
    // Locations come first, since setChannel sends through them.
    m_minUniform = m_filterProgram->uniformIndex("levelMinimum");
    m_midUniform = m_filterProgram->uniformIndex("levelMiddle");
    m_maxUniform = m_filterProgram->uniformIndex("levelMaximum");
    m_minOutputUniform = m_filterProgram->uniformIndex("minOutput");
    m_maxOutputUniform = m_filterProgram->uniformIndex("maxOutput");
    // Identity levels on each channel (black 0, gamma 1, white 1, output 0..1), so the filter
    // starts by passing colour through unchanged.
    setRedMin(0, 1, 1, 0, 1);
    setGreenMin(0, 1, 1, 0, 1);
    setBlueMin(0, 1, 1, 0, 1);
}

// channel is 0 for red, 1 for green or 2 for blue, and it indexes the vectors directly, so it must
// stay below 3.
void LumioLevelsFilter::setChannel(size_t channel, GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut,
                                   GLfloat maxOut)
{
    m_minVector[channel] = min;
    m_midVector[channel] = gamma;
    m_maxVector[channel] = max;
    m_minOutputVector[channel] = minOut;
    m_maxOutputVector[channel] = maxOut;
    // Resends all five vectors, not just this channel, because each uniform is a whole vec3.
    updateUniforms();
}

void LumioLevelsFilter::updateUniforms()
{
    setVec3(m_minVector, m_minUniform);
    setVec3(m_midVector, m_midUniform);
    setVec3(m_maxVector, m_maxUniform);
    setVec3(m_minOutputVector, m_minOutputUniform);
    setVec3(m_maxOutputVector, m_maxOutputUniform);
}

// Sets the three channels one after another, so all five uniforms are sent three times.
void LumioLevelsFilter::setMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut)
{
    setRedMin(min, gamma, max, minOut, maxOut);
    setGreenMin(min, gamma, max, minOut, maxOut);
    setBlueMin(min, gamma, max, minOut, maxOut);
}

// The three-argument forms keep the output range at 0..1.
void LumioLevelsFilter::setMin(GLfloat min, GLfloat gamma, GLfloat max) { setMin(min, gamma, max, 0, 1); }

void LumioLevelsFilter::setRedMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut)
{
    setChannel(0, min, gamma, max, minOut, maxOut);
}

void LumioLevelsFilter::setRedMin(GLfloat min, GLfloat gamma, GLfloat max) { setRedMin(min, gamma, max, 0, 1); }

void LumioLevelsFilter::setGreenMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut)
{
    setChannel(1, min, gamma, max, minOut, maxOut);
}

void LumioLevelsFilter::setGreenMin(GLfloat min, GLfloat gamma, GLfloat max) { setGreenMin(min, gamma, max, 0, 1); }

void LumioLevelsFilter::setBlueMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut)
{
    setChannel(2, min, gamma, max, minOut, maxOut);
}

void LumioLevelsFilter::setBlueMin(GLfloat min, GLfloat gamma, GLfloat max) { setBlueMin(min, gamma, max, 0, 1); }
