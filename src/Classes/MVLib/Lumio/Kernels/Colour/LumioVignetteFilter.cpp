/*
 * Builds the vignette kernel, which blends each pixel towards a colour by its distance from a
 * centre.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioVignetteFilter.h"

namespace {

// Distances up to vignetteStart keep the pixel, distances from vignetteEnd on take the full
// colour, and smoothstep eases between the two. The output alpha is always 1.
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

LumioVignetteFilter::LumioVignetteFilter() : LumioFilter(s_vignetteFragmentShader) {}
