/*
 * Builds the bulge kernel on the centred-distortion base, which follows the input's aspect ratio
 * and starts with a radius of 0.25 and a scale of 0.5.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioBulgeDistortionFilter.h"

namespace {

const char* const s_bulgeDistortionFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float aspectRatio;
uniform highp vec2 center;
uniform highp float radius;
uniform highp float scale;
void main()
{
    highp vec2 t = textureCoordinate;
    highp vec2 here = vec2(t.x, t.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp float dist = distance(center, here);
    if (dist < radius) {
        highp vec2 u = t - center;
        highp float percent = 1.0 - ((radius - dist) / radius) * scale;
        t = u * percent * percent + center;
    }
    gl_FragColor = texture2D(inputImageTexture, t);
}
)";

}

LumioBulgeDistortionFilter::LumioBulgeDistortionFilter()
    : LumioCenteredDistortionFilter(s_bulgeDistortionFragmentShader, true)
{
    setRadius(0.25);
    setScale(0.5);
}
