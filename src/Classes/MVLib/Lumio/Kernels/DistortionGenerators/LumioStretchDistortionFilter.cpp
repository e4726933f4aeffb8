/*
 * Stretches the picture away from a centre supplied to LumioCenteredDistortionFilter.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioStretchDistortionFilter.h"

namespace {

// On each axis, the distance from the centre in -1..1 is halved up to 0.25, kept unchanged from
// 0.5, and blended in between. For example, 0.2 samples 0.1 and 0.8 samples 0.8.
const char* const s_stretchDistortionFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
void main()
{
    highp vec2 normCoord = 2.0 * textureCoordinate - 1.0;
    highp vec2 normCenter = 2.0 * center - 1.0;
    normCoord -= normCenter;
    highp vec2 s = sign(normCoord);
    normCoord = abs(normCoord);
    normCoord = 0.5 * normCoord + 0.5 * smoothstep(0.25, 0.5, normCoord) * normCoord;
    normCoord = s * normCoord;
    normCoord += normCenter;
    gl_FragColor = texture2D(inputImageTexture, normCoord / 2.0 + 0.5);
}
)";

}

LumioStretchDistortionFilter::LumioStretchDistortionFilter()
    : LumioCenteredDistortionFilter(s_stretchDistortionFragmentShader, false)
{
}
