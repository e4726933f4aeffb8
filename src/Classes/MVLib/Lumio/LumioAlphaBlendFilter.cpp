/*
 * Blends an overlay over the base image by the overlay's alpha scaled by a mix percentage.
 */
#include "src/Classes/MVLib/Lumio/LumioAlphaBlendFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// With mix 0.5 and an opaque overlay, the result is halfway between the two images; a transparent
// overlay pixel leaves the base untouched.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
uniform lowp float mixturePercent;
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(mix(b.rgb, o.rgb, o.a * mixturePercent), b.a);
}
)";

}

LumioAlphaBlendFilter::LumioAlphaBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
    m_mixturePercentUniform = m_filterProgram->uniformIndex("mixturePercent");
    setMix(0.5);
}

void LumioAlphaBlendFilter::setMix(double mix)
{
    m_mix = mix;
    setFloat(GLfloat(mix), m_mixturePercentUniform);
}
