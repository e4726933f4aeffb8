/*
 * Rotates the picture about a centre. The upright centre is kept in m_center, and the shader gets
 * it mapped through the input rotation.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSwirlFilter.h"

namespace {

const char* const s_swirlFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
uniform highp float radius;
uniform highp float angle;
void main()
{
    highp vec2 p = textureCoordinate - center;
    highp float d = length(p);
    if (d < radius) {
        highp float percent = (radius - d) / radius;
        highp float theta = percent * percent * angle * 8.0;
        highp float s = sin(theta);
        highp float c = cos(theta);
        p = vec2(dot(p, vec2(c, -s)), dot(p, vec2(s, c)));
    }
    gl_FragColor = texture2D(inputImageTexture, p + center);
}
)";

}

LumioSwirlFilter::LumioSwirlFilter() : LumioFilter(s_swirlFragmentShader) { setCenter({0.5, 0.5}); }

void LumioSwirlFilter::setCenter(Point center)
{
    m_center = center;
    m_rotatedCenter.set(rotatedPoint(center, m_inputRotation));
}

void LumioSwirlFilter::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    // The base call updates m_inputRotation first, so the re-map uses the new rotation.
    LumioFilter::setInputRotation(rotation, textureIndex);
    setCenter(m_center);
}
