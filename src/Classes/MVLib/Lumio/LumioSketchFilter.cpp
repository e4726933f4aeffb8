/*
 * Turns the Sobel edge base into a sketch look by giving it a fragment shader that draws edges
 * dark on white.
 */
#include "src/Classes/MVLib/Lumio/LumioSketchFilter.h"

namespace {

// h and v are Sobel gradients of the red channel over the eight neighbours, and magnitude is 1 −
// |(h, v)| × edgeStrength, so flat areas come out white. With the top and middle rows at 0 and the
// bottom row at 1, h = 1 + 2 + 1 = 4 and v = 0, so an edgeStrength of 0.25 gives 0, which is
// black.
const char* const s_fragmentShader = R"(precision mediump float;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
uniform sampler2D inputImageTexture;
uniform float edgeStrength;
void main()
{
    float bottomLeft = texture2D(inputImageTexture, bottomLeftTextureCoordinate).r;
    float topRight = texture2D(inputImageTexture, topRightTextureCoordinate).r;
    float topLeft = texture2D(inputImageTexture, topLeftTextureCoordinate).r;
    float bottomRight = texture2D(inputImageTexture, bottomRightTextureCoordinate).r;
    float left = texture2D(inputImageTexture, leftTextureCoordinate).r;
    float right = texture2D(inputImageTexture, rightTextureCoordinate).r;
    float bottom = texture2D(inputImageTexture, bottomTextureCoordinate).r;
    float top = texture2D(inputImageTexture, topTextureCoordinate).r;
    float h = -topLeft - 2.0 * top - topRight + bottomLeft + 2.0 * bottom + bottomRight;
    float v = -bottomLeft - 2.0 * left - topLeft + bottomRight + 2.0 * right + topRight;
    float magnitude = 1.0 - length(vec2(h, v)) * edgeStrength;
    gl_FragColor = vec4(vec3(magnitude), 1.0);
}
)";

}

LumioSketchFilter::LumioSketchFilter()
    : LumioSobelEdgeDetectionFilter(s_fragmentShader)
{
}
