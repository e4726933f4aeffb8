/*
 * Shader for the two-input lookup: it reads the image from the first input and the lookup picture
 * from the second, and keeps the image's alpha.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLookupFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Blue 0.5 gives 31.5: tile 31 is row 3, column 7 and tile 32 is row 4, column 0, and they are
// mixed half and half. inside keeps red and green half a texel in from each tile's edge.
const std::string s_lookupFragmentShader = std::string(kLumioTwoInputFragmentDeclarations) + R"(void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    highp float blue = b.b * 63.0;
    highp vec2 tile1;
    tile1.y = floor(floor(blue) / 8.0);
    tile1.x = floor(blue) - tile1.y * 8.0;
    highp vec2 tile2;
    tile2.y = floor(ceil(blue) / 8.0);
    tile2.x = ceil(blue) - tile2.y * 8.0;
    highp vec2 inside = vec2(0.5 / 512.0) + (0.125 - 1.0 / 512.0) * b.rg;
    lowp vec4 colour1 = texture2D(inputImageTexture2, tile1 * 0.125 + inside);
    lowp vec4 colour2 = texture2D(inputImageTexture2, tile2 * 0.125 + inside);
    gl_FragColor = vec4(mix(colour1.rgb, colour2.rgb, fract(blue)), b.a);
}
)";

}

LumioLookupFilter::LumioLookupFilter() : LumioTwoInputFilter(s_lookupFragmentShader) {}
