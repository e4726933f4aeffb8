/*
 * Maps each channel through levels held in five vec3 uniforms, one component per channel. The
 * setters change a channel's five components, for one channel or for all three. The shader clamps
 * the input to the range between black and white point, raises it to 1/gamma and spreads it over
 * the output range.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLevelsFilter.h"

namespace {

// Min 0.2, max 0.8 and gamma 2 on 0.5: spread is 0.3 / 0.6 = 0.5, its square root is about 0.707,
// and over 0..1 the output is 0.707.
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

LumioLevelsFilter::LumioLevelsFilter() : LumioFilter(s_levelsFragmentShader) {}

void LumioLevelsFilter::setChannel(size_t channel, GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut,
                                   GLfloat maxOut)
{
    // A uniform holds the whole vector, so one component is changed in a copy and the copy is set
    // back; channel must be 0, 1 or 2.
    const auto setComponent = [channel](LumioUniform<LumioVector3>& uniform, GLfloat value) {
        LumioVector3 vector = uniform.value();
        vector[channel] = value;
        uniform.set(vector);
    };
    setComponent(m_minVector, min);
    setComponent(m_midVector, gamma);
    setComponent(m_maxVector, max);
    setComponent(m_minOutputVector, minOut);
    setComponent(m_maxOutputVector, maxOut);
}

void LumioLevelsFilter::updateUniforms()
{
    // Sets each of the five uniforms to the value it already holds; no value changes.
    for (LumioUniform<LumioVector3>* uniform :
         {&m_minVector, &m_midVector, &m_maxVector, &m_minOutputVector, &m_maxOutputVector})
        uniform->set(uniform->value());
}

// Gives red, green and blue the same values, one setChannel call each.
void LumioLevelsFilter::setMin(GLfloat min, GLfloat gamma, GLfloat max, GLfloat minOut, GLfloat maxOut)
{
    setRedMin(min, gamma, max, minOut, maxOut);
    setGreenMin(min, gamma, max, minOut, maxOut);
    setBlueMin(min, gamma, max, minOut, maxOut);
}

// The three-value forms keep the output range at 0 to 1.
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
