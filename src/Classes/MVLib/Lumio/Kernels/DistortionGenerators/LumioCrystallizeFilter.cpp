/*
 * Builds the crystallize kernel and keeps a texel-step helper informed of each input size change.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCrystallizeFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioInputTexelStep.h"

namespace {

// The hash and the weighted sum of colour and position give fract values in [0, 1). Each becomes
// an offset of fract × 4 − 2 in texWidth or texHeight units, so a value of 0.75 moves the sample
// by +1 texel.
const char* const s_crystallizeFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texWidth;
uniform highp float texHeight;
uniform highp float intensity;
highp float rand(highp float n)
{
    return fract(sin(dot(vec2(n, n), vec2(12.9898, 78.233))) * 43758.5453);
}
void main()
{
    highp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    highp vec2 p = textureCoordinate;
    highp float modX = rand(p.x) + (1.34349 * c.r + 1.85785 * c.g + 1.37599 * c.b + 1.86796 * p.x + 1.57687 * p.y)
        * 1.5747931234;
    highp float modY = rand(p.y) + (1.78954 * c.g + 1.45575 * c.b + 1.23567 * p.x + 1.23411 * p.y + 1.90123 * c.r)
        * 1.6753487954;
    highp vec2 offset = vec2(fract(100.0 * modX) * 4.0 * texWidth - 2.0 * texWidth,
        fract(100.0 * modY) * 4.0 * texHeight - 2.0 * texHeight);
    gl_FragColor = texture2D(inputImageTexture, p + offset);
}
)";

}

LumioCrystallizeFilter::LumioCrystallizeFilter() : LumioFilter(s_crystallizeFragmentShader) {}

// The previous size is taken before the base call replaces it.
void LumioCrystallizeFilter::setInputSize(Size newSize, int textureIndex)
{
    Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    // An empty new size is passed on as it came. Otherwise the helper gets the size the base class
    // stored.
    m_texelStep.inputSizeChanged(previous, newSize.isEmpty() ? newSize : m_inputTextureSize);
}
