/*
 * Mixes two inputs by a uniform. When the mix selects one whole, unrotated input, it can forward
 * that texture instead of drawing.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDissolveBlendFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

const std::string s_dissolveBlendFragmentShader =
    std::string(kLumioTwoInputFragmentDeclarations) + R"(uniform lowp float mixturePercent;
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = mix(b, o, mixturePercent);
}
)";

}

LumioDissolveBlendFilter::LumioDissolveBlendFilter() : LumioTwoInputFilter(s_dissolveBlendFragmentShader) {}

void LumioDissolveBlendFilter::drawBothInputsAtTime(const MediaTime& frameTime)
{
    // Only exact mixes of 0.0 and 1.0 qualify, and only while neither input is rotated. A mix of
    // 0.5, or any rotated input, always draws.
    const bool whole =
        (mix() == 0.0 || mix() == 1.0) && m_inputRotation == LumioNoRotation && m_inputRotation2 == LumioNoRotation;
    // A mix of 0 forwards the first input's texture and 1 forwards the second's. A zero texture
    // name falls back to drawing.
    const GLuint input = mix() == 0.0 ? m_filterSourceTexture.name() : m_filterSourceTexture2.name();
    if (m_passesWholeInputs && whole && input != 0) {
        m_outputTextureRetainCount = m_targets.size();
        passTextureAtTime(input, frameTime);
        return;
    }
    LumioTwoInputFilter::drawBothInputsAtTime(frameTime);
}
