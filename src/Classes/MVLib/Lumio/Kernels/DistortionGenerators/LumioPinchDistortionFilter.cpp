/*
 * Compiles the pinch shader and sets its starting radius and strength.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPinchDistortionFilter.h"

namespace {

const char* const s_pinchDistortionFragmentShader = R"(precision highp float;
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
        t = (t - center) * (1.0 + ((0.5 - dist) / 0.5) * scale) + center;
    }
    gl_FragColor = texture2D(inputImageTexture, t);
}
)";

}

LumioPinchDistortionFilter::LumioPinchDistortionFilter()
    : LumioCenteredDistortionFilter(s_pinchDistortionFragmentShader, false)
{
    // A radius of 1 takes in every pixel within distance 1 of the centre, including the band past
    // 0.5 where the scale falls below 1.
    setRadius(1.0);
    setScale(0.5);
}
