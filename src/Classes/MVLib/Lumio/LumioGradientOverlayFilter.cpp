/*
 * Overlays each pixel on itself. The overlay colour is the pixel's colour scaled by a smoothstep
 * ramp along y that reaches full strength at endPoint, and its alpha is weight. The shader blends
 * it onto the pixel with the overlay formula and writes alpha 1.
 */
#include "src/Classes/MVLib/Lumio/LumioGradientOverlayFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// g runs from 0 at y = 0 to 1 at y = endPoint and stays 1 beyond. With endPoint 0.5, y 0.25 gives
// g 0.5 and a smoothstep of 0.5. A base channel below half its alpha takes the first branch, every
// other channel the second.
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
uniform mediump float weight;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float g = min(textureCoordinate.y / endPoint, 1.0);
    gl_FragColor = vec4(overlayOf(c, vec4(c.rgb * smoothstep(0.0, 1.0, g), weight)), 1.0);
}
)";

}

LumioGradientOverlayFilter::LumioGradientOverlayFilter()
    : LumioFilter(s_fragmentShader)
{
    // The setters below send to these indices, so the lookups must come first.
    m_endPointUniform = m_filterProgram->uniformIndex("endPoint");
    m_weightUniform = m_filterProgram->uniformIndex("weight");
    setEndPoint(0.5);
    setWeight(1.0);
}

void LumioGradientOverlayFilter::setEndPoint(double endPoint)
{
    m_endPoint = endPoint;
    setFloat(GLfloat(endPoint), m_endPointUniform);
}

void LumioGradientOverlayFilter::setWeight(double weight)
{
    m_weight = weight;
    setFloat(GLfloat(weight), m_weightUniform);
}
