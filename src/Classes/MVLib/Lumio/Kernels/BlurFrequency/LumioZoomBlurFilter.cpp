/*
 * Blurs each pixel along the line towards a centre, using nine taps whose spacing grows with
 * distance from that centre. The upright centre is kept for the getter, and a copy mapped through
 * the input rotation goes to the shader. That copy is recomputed whenever the centre or the
 * rotation changes.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioZoomBlurFilter.h"

namespace {

// The offset is (centre - pixel) * blurSize / 100. For a pixel at (0.1, 0.5), centre (0.5, 0.5)
// and size 1, the offset is (0.004, 0), so the taps span x = 0.084 to 0.116. The weights sum to
// 0.18 + 2 * (0.15 + 0.12 + 0.09 + 0.05) = 1, which keeps brightness.
const char* const s_zoomBlurFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 blurCenter;
uniform highp float blurSize;
void main()
{
    highp vec2 samplingOffset = 1.0 / 100.0 * (blurCenter - textureCoordinate) * blurSize;
    lowp vec4 fragmentColor = texture2D(inputImageTexture, textureCoordinate) * 0.18;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate + samplingOffset) * 0.15;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate + (2.0 * samplingOffset)) * 0.12;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate + (3.0 * samplingOffset)) * 0.09;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate + (4.0 * samplingOffset)) * 0.05;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate - samplingOffset) * 0.15;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate - (2.0 * samplingOffset)) * 0.12;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate - (3.0 * samplingOffset)) * 0.09;
    fragmentColor += texture2D(inputImageTexture, textureCoordinate - (4.0 * samplingOffset)) * 0.05;
    gl_FragColor = fragmentColor;
}
)";

}

// The default centre goes through setBlurCenter so the rotated uniform is filled as well.
LumioZoomBlurFilter::LumioZoomBlurFilter() : LumioFilter(s_zoomBlurFragmentShader) { setBlurCenter({0.5, 0.5}); }

void LumioZoomBlurFilter::setBlurCenter(Point center)
{
    m_blurCenter = center;
    m_rotatedBlurCenter.set(rotatedPoint(center, m_inputRotation));
}

void LumioZoomBlurFilter::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    // The base call comes first so m_inputRotation already holds the new rotation when the centre
    // is remapped. In the reverse order, the shader would get the centre under the old rotation.
    LumioFilter::setInputRotation(rotation, textureIndex);
    setBlurCenter(m_blurCenter);
}
