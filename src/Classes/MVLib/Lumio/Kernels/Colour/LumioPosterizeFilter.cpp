/*
 * Builds the posterize kernel, which snaps each component to the nearest multiple of 1 /
 * colorLevels.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioPosterizeFilter.h"

namespace {

// With 10 levels, 0.34 gives floor(3.4 + 0.5) = 3, so 0.3.
const char* const s_posterizeFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float colorLevels;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = floor(c * colorLevels + vec4(0.5)) / colorLevels;
}
)";

}

LumioPosterizeFilter::LumioPosterizeFilter() : LumioFilter(s_posterizeFragmentShader) {}
