/*
 * Lays a glow of the filter colour, brightest at the top centre, over the image using the overlay
 * blend. The intensity serves as the overlay alpha, and the output alpha is 1.
 */
#include "src/Classes/MVLib/Lumio/LumioColorGradientFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// overlayComponent is the overlay blend with alpha terms: dark base components multiply and light
// ones screen. With endPoint 0.5, a pixel at (0.5, 0.25) lies d = 0.5 from the top centre, so
// smoothstep gives 0.5 and r is half the pixel colour. At d of 1 or more, r is 0 and only 0.7 of
// the filter colour remains in the overlay.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
mediump float overlayComponent(mediump float bx, mediump float ba, mediump float ox, mediump float oa)
{
    if (2.0 * bx < ba)
        return 2.0 * ox * bx + ox * (1.0 - ba) + bx * (1.0 - oa);
    return oa * ba - 2.0 * (ba - bx) * (oa - ox) + ox * (1.0 - ba) + bx * (1.0 - oa);
}
mediump vec3 overlayOf(mediump vec4 base, mediump vec4 ov)
{
    return vec3(overlayComponent(base.r, base.a, ov.r, ov.a), overlayComponent(base.g, base.a, ov.g, ov.a),
        overlayComponent(base.b, base.a, ov.b, ov.a));
}
uniform mediump float endPoint;
uniform lowp float intensity;
uniform lowp vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float d = distance(vec2(textureCoordinate.x, textureCoordinate.y / endPoint), vec2(0.5, 0.0));
    mediump vec3 r = c.rgb * (1.0 - smoothstep(0.0, 1.0, d));
    gl_FragColor = vec4(overlayOf(c, vec4(0.7 * filterColor + 0.3 * r, intensity)), 1.0);
}
)";

}

LumioColorGradientFilter::LumioColorGradientFilter()
    : LumioFilter(s_fragmentShader)
{
    m_endPointUniform = m_filterProgram->uniformIndex("endPoint");
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    m_filterColorUniform = m_filterProgram->uniformIndex("filterColor");
    setEndPoint(0.5);
    setIntensity(1.0);
    setColor(LumioVector4{0.6f, 0.45f, 0.3f, 1});
}

// A smaller endPoint stretches vertical distances, so the glow fades out closer to the top.
void LumioColorGradientFilter::setEndPoint(double endPoint)
{
    m_endPoint = endPoint;
    setFloat(GLfloat(endPoint), m_endPointUniform);
}

void LumioColorGradientFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}

void LumioColorGradientFilter::setColor(const LumioVector4& color)
{
    m_color = color;
    setColorRed(color[0], color[1], color[2]);
}

void LumioColorGradientFilter::setColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_filterColorUniform);
}
