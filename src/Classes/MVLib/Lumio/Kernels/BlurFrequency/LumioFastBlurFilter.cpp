/*
 * Builds a two-pass, five-tap weighted blur that can be repeated. When m_blurPasses exceeds 1, the
 * whole two-pass blur runs again on its own second-pass output. A second constructor takes another
 * fragment shader with the same vertex shader and tap layout. Releasing memory is deferred until
 * the final repeat so the framebuffers the repeats draw into survive.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// Each side gets two taps, at fixed non-integer multiples of the texel offset uniforms.
const char* const s_fastBlurVertexShader = R"(attribute vec4 position;
attribute vec2 inputTextureCoordinate;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
varying highp vec2 centerTextureCoordinate;
varying highp vec2 oneStepLeftTextureCoordinate;
varying highp vec2 twoStepsLeftTextureCoordinate;
varying highp vec2 oneStepRightTextureCoordinate;
varying highp vec2 twoStepsRightTextureCoordinate;
void main()
{
    gl_Position = position;
    vec2 firstOffset = vec2(1.3846153846 * texelWidthOffset, 1.3846153846 * texelHeightOffset);
    vec2 secondOffset = vec2(3.2307692308 * texelWidthOffset, 3.2307692308 * texelHeightOffset);
    centerTextureCoordinate = inputTextureCoordinate;
    oneStepLeftTextureCoordinate = inputTextureCoordinate - firstOffset;
    twoStepsLeftTextureCoordinate = inputTextureCoordinate - secondOffset;
    oneStepRightTextureCoordinate = inputTextureCoordinate + firstOffset;
    twoStepsRightTextureCoordinate = inputTextureCoordinate + secondOffset;
}
)";

// The five weights sum to 1 (0.2270270270 + 2·0.3162162162 + 2·0.0702702703), so flat regions keep
// their value.
const std::string s_fastBlurFragmentShader = std::string(kLumioFiveTapFragmentDeclarations) + R"(void main()
{
    lowp vec4 color = texture2D(inputImageTexture, centerTextureCoordinate) * 0.2270270270;
    color += texture2D(inputImageTexture, oneStepLeftTextureCoordinate) * 0.3162162162;
    color += texture2D(inputImageTexture, oneStepRightTextureCoordinate) * 0.3162162162;
    color += texture2D(inputImageTexture, twoStepsLeftTextureCoordinate) * 0.0702702703;
    color += texture2D(inputImageTexture, twoStepsRightTextureCoordinate) * 0.0702702703;
    gl_FragColor = color;
}
)";

}

LumioFastBlurFilter::LumioFastBlurFilter() : LumioFastBlurFilter(s_fastBlurFragmentShader) {}

LumioFastBlurFilter::LumioFastBlurFilter(const std::string& fragmentShader)
    : LumioTwoPassTextureSamplingFilter(s_fastBlurVertexShader, fragmentShader, s_fastBlurVertexShader, fragmentShader)
{
    setBlurSize(1.0);
}

void LumioFastBlurFilter::setBlurSize(double blurSize)
{
    // Stores the size for blurSize() and applies it to the spacing on both axes.
    m_blurSize = blurSize;
    setVerticalTexelSpacing(blurSize);
    setHorizontalTexelSpacing(blurSize);
}

void LumioFastBlurFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                      GLuint sourceTexture)
{
    // Zero passes and one pass both run the two-pass blur exactly once.
    if (m_blurPasses <= 1) {
        LumioTwoPassTextureSamplingFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
        return;
    }
    // Memory is given back only after the last pass: the repeats need the first pass's framebuffer.
    const bool conserveMemory = m_shouldConserveMemoryForNextFrame;
    m_shouldConserveMemoryForNextFrame = false;
    LumioTwoPassTextureSamplingFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
    // With 3 passes, pass 1 blurs again, and pass 2 is the last, so it restores the saved flag
    // before drawing. Only that final draw may give memory back.
    for (uint64_t pass = 1; pass < m_blurPasses; ++pass) {
        if (pass + 1 == m_blurPasses)
            m_shouldConserveMemoryForNextFrame = conserveMemory;
        // Each repeat reads the previous run's second-pass texture, which this filter drew itself,
        // so it uses the unrotated coordinates.
        LumioTwoPassTextureSamplingFilter::renderToTextureWithVertices(
            vertices, textureCoordinatesForRotation(LumioNoRotation), m_secondFilterOutputTexture.name());
    }
}
