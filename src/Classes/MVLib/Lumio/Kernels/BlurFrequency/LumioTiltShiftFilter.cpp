/*
 * Mixes the sharp frame from the first texture with its blurred copy from the second, row by row.
 * The shader's blur weight is 1 above the top focus level minus the fall-off. It falls to 0 at the
 * top level, stays 0 down to the bottom level, and rises again to 1 at the bottom level plus the
 * fall-off. Each setter keeps its value for the getter and sends it as a float uniform to the base
 * class's mixing stage.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioTiltShiftFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

namespace {

// With the defaults 0.4, 0.6 and 0.2, a row at y = 0.1 is fully blurred. A row at y = 0.3 gets 1 -
// smoothstep(0.2, 0.4, 0.3) = 0.5. Rows from 0.4 to 0.6 stay sharp.
const char* const s_tiltShiftFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform highp float topFocusLevel;
uniform highp float bottomFocusLevel;
uniform highp float focusFallOffRate;
void main()
{
    lowp vec4 sharpImageColor = texture2D(inputImageTexture, textureCoordinate);
    lowp vec4 blurredImageColor = texture2D(inputImageTexture2, textureCoordinate2);
    lowp float blurIntensity = 1.0 - smoothstep(topFocusLevel - focusFallOffRate, topFocusLevel, textureCoordinate2.y);
    blurIntensity += smoothstep(bottomFocusLevel, bottomFocusLevel + focusFallOffRate, textureCoordinate2.y);
    gl_FragColor = mix(sharpImageColor, blurredImageColor, blurIntensity);
}
)";

}

LumioTiltShiftFilter::LumioTiltShiftFilter() : LumioBlurredTwoInputFilter(s_tiltShiftFragmentShader)
{
    setTopFocusLevel(0.4);
    setBottomFocusLevel(0.6);
    setFocusFallOffRate(0.2);
    setBlurSize(2.0);
}

void LumioTiltShiftFilter::setTopFocusLevel(double level)
{
    m_topFocusLevel = level;
    m_mixFilter->setFloat(GLfloat(level), "topFocusLevel");
}

void LumioTiltShiftFilter::setBottomFocusLevel(double level)
{
    m_bottomFocusLevel = level;
    m_mixFilter->setFloat(GLfloat(level), "bottomFocusLevel");
}

void LumioTiltShiftFilter::setFocusFallOffRate(double rate)
{
    m_focusFallOffRate = rate;
    m_mixFilter->setFloat(GLfloat(rate), "focusFallOffRate");
}
