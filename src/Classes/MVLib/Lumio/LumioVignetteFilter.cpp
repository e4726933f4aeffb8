/*
 * Blends each pixel toward vignetteColor by a smoothstep of its distance from vignetteCenter,
 * between vignetteStart and vignetteEnd. The constructor looks up the uniforms and then sets the
 * defaults through the setters. Each setter keeps the value for its getter and writes it to the
 * uniform.
 */
#include "src/Classes/MVLib/Lumio/LumioVignetteFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

const char* const s_vignetteFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 vignetteCenter;
uniform lowp vec3 vignetteColor;
uniform highp float vignetteStart;
uniform highp float vignetteEnd;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp float p = smoothstep(vignetteStart, vignetteEnd, distance(textureCoordinate, vignetteCenter));
    gl_FragColor = vec4(mix(c.rgb, vignetteColor, p), 1.0);
}
)";

}

LumioVignetteFilter::LumioVignetteFilter() : LumioFilter(s_vignetteFragmentShader)
{
    // The uniform indices must be looked up before the setters below use them.
    m_vignetteCenterUniform = m_filterProgram->uniformIndex("vignetteCenter");
    m_vignetteColorUniform = m_filterProgram->uniformIndex("vignetteColor");
    m_vignetteStartUniform = m_filterProgram->uniformIndex("vignetteStart");
    m_vignetteEndUniform = m_filterProgram->uniformIndex("vignetteEnd");
    setVignetteCenter(Point{0.5, 0.5});
    setVignetteColor(LumioVector3{0, 0, 0});
    setVignetteStart(0.3);
    setVignetteEnd(0.75);
}

void LumioVignetteFilter::setVignetteCenter(Point vignetteCenter)
{
    m_vignetteCenter = vignetteCenter;
    setPoint(vignetteCenter, m_vignetteCenterUniform);
}

void LumioVignetteFilter::setVignetteColor(const LumioVector3& vignetteColor)
{
    m_vignetteColor = vignetteColor;
    setVec3(vignetteColor, m_vignetteColorUniform);
}

void LumioVignetteFilter::setVignetteStart(double vignetteStart)
{
    m_vignetteStart = vignetteStart;
    setFloat(GLfloat(vignetteStart), m_vignetteStartUniform);
}

void LumioVignetteFilter::setVignetteEnd(double vignetteEnd)
{
    m_vignetteEnd = vignetteEnd;
    setFloat(GLfloat(vignetteEnd), m_vignetteEndUniform);
}
