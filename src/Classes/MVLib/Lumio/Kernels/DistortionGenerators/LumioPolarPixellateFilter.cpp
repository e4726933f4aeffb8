/*
 * Pixellates in polar coordinates about a centre, which LumioCenteredDistortionFilter is handed
 * along with this shader.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioPolarPixellateFilter.h"

namespace {

// The radius snaps down to a multiple of pixelSize.x and then gains 0.03, and the angle snaps down
// to a multiple of pixelSize.y. With 0.05, r = 0.12 becomes 0.13.
const char* const s_polarPixellateFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
uniform highp vec2 pixelSize;
void main()
{
    highp vec2 normCoord = 2.0 * textureCoordinate - 1.0;
    highp vec2 normCenter = 2.0 * center - 1.0;
    normCoord -= normCenter;
    highp float r = length(normCoord);
    highp float phi = atan(normCoord.y, normCoord.x);
    r = r - mod(r, pixelSize.x) + 0.03;
    phi = phi - mod(phi, pixelSize.y);
    normCoord = vec2(r * cos(phi), r * sin(phi)) + normCenter;
    gl_FragColor = texture2D(inputImageTexture, normCoord / 2.0 + 0.5);
}
)";

}

LumioPolarPixellateFilter::LumioPolarPixellateFilter()
    : LumioCenteredDistortionFilter(s_polarPixellateFragmentShader, false)
{
}
