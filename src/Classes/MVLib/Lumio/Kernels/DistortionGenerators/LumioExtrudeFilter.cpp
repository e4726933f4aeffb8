/*
 * Builds the extrude kernel. It keeps a texel-step helper informed of size changes, and its shader
 * pushes each sample radially from the frame centre.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioExtrudeFilter.h"

namespace {

// The hash gives d between −40 and +40 texel widths. The sample's distance from the centre is
// scaled by 1 + d. With texWidth 0.001 and a fract of 0.75, d = 0.06 − 0.04 = 0.02, so the radius
// grows by 2%.
const char* const s_extrudeFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texWidth;
uniform highp float texHeight;
uniform highp float intensity;
highp float hash(highp vec2 n)
{
    return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453);
}
void main()
{
    highp vec2 t = textureCoordinate;
    highp vec4 c = texture2D(inputImageTexture, t);
    highp float m = hash(t) + (1.34349 * c.r + 1.85785 * c.g + 1.37599 * c.b + 1.86796 * t.x + 1.57687 * t.y)
        * 1.5747931234;
    highp float d = fract(100.0 * m) * 80.0 * texWidth - 40.0 * texWidth;
    highp vec2 q = t * 2.0 - 1.0;
    highp float r = length(q);
    highp float phi = atan(q.y, q.x);
    highp vec2 moved = r * (1.0 + d) * vec2(cos(phi), sin(phi));
    gl_FragColor = texture2D(inputImageTexture, moved * 0.5 + 0.5);
}
)";

}

LumioExtrudeFilter::LumioExtrudeFilter() : LumioFilter(s_extrudeFragmentShader) {}

void LumioExtrudeFilter::setInputSize(Size newSize, int textureIndex)
{
    // This must be read before the base call overwrites it.
    Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    // As for the crystallize kernel: an empty size goes to the helper unchanged, and otherwise the
    // stored size is passed.
    m_texelStep.inputSizeChanged(previous, newSize.isEmpty() ? newSize : m_inputTextureSize);
}
