/*
 * Sharpens each pixel against its four direct neighbours. The vertex shader turns sharpness s into
 * a centre weight of 1 + 4s and a neighbour weight of s. Because those weights sum to 1, a flat
 * area stays unchanged. setupFilterForSize sets the step to one framebuffer texel, swapping width
 * and height when the input rotation swaps them. Without a non-empty frame size, the step uniforms
 * keep whatever they held before.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioSharpenFilter.h"

namespace {

// The weights are computed per vertex and passed as varyings, so they are the same across the
// quad. Top adds the height step and bottom subtracts it.
const char* const s_sharpenVertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float imageWidthFactor;
uniform float imageHeightFactor;
uniform float sharpness;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying float centerMultiplier;
varying float edgeMultiplier;
void main()
{
    gl_Position = position;
    vec2 widthStep = vec2(imageWidthFactor, 0.0);
    vec2 heightStep = vec2(0.0, imageHeightFactor);
    textureCoordinate = inputTextureCoordinate.xy;
    leftTextureCoordinate = inputTextureCoordinate.xy - widthStep;
    rightTextureCoordinate = inputTextureCoordinate.xy + widthStep;
    topTextureCoordinate = inputTextureCoordinate.xy + heightStep;
    bottomTextureCoordinate = inputTextureCoordinate.xy - heightStep;
    centerMultiplier = 1.0 + 4.0 * sharpness;
    edgeMultiplier = sharpness;
}
)";

const char* const s_sharpenFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
varying highp vec2 leftTextureCoordinate;
varying highp vec2 rightTextureCoordinate;
varying highp vec2 topTextureCoordinate;
varying highp vec2 bottomTextureCoordinate;
varying highp float centerMultiplier;
varying highp float edgeMultiplier;
uniform sampler2D inputImageTexture;
void main()
{
    mediump vec3 c = texture2D(inputImageTexture, textureCoordinate).rgb;
    mediump vec3 left = texture2D(inputImageTexture, leftTextureCoordinate).rgb;
    mediump vec3 right = texture2D(inputImageTexture, rightTextureCoordinate).rgb;
    mediump vec3 top = texture2D(inputImageTexture, topTextureCoordinate).rgb;
    mediump vec3 bottom = texture2D(inputImageTexture, bottomTextureCoordinate).rgb;
    gl_FragColor = vec4(c * centerMultiplier - (left + right + top + bottom) * edgeMultiplier,
        texture2D(inputImageTexture, bottomTextureCoordinate).a);
}
)";

}

// The default sharpness of 0 gives weights 1 and 0, which leaves the image unchanged.
LumioSharpenFilter::LumioSharpenFilter() : LumioFilter(s_sharpenVertexShader, s_sharpenFragmentShader) {}

void LumioSharpenFilter::setupFilterForSize(Size filterFrameSize)
{
    // An empty size returns before the divisions, keeping the previous step uniforms.
    if (filterFrameSize.isEmpty())
        return;
    // Example: a 1280x720 frame with a rotation that swaps the axes gives a width step of 1/720
    // and a height step of 1/1280.
    const bool swapped = lumioRotationSwapsWidthAndHeight(m_inputRotation);
    m_imageWidthFactor.set(GLfloat(1 / (swapped ? filterFrameSize.height : filterFrameSize.width)));
    m_imageHeightFactor.set(GLfloat(1 / (swapped ? filterFrameSize.width : filterFrameSize.height)));
}
