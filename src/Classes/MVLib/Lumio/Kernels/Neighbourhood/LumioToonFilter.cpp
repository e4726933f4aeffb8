/*
 * Gives the quantized-edge base its shader. In one pass the shader posterises each colour and
 * blacks out pixels on red-channel Sobel edges.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioToonFilter.h"

namespace {

// Neighbours are stepped by texWidth and texHeight, the uniform names this shader reads.
// Posterising rounds to the nearest level: with 10 levels, 0.44 gives floor(4.9) / 10 = 0.4 and
// 0.46 gives floor(5.1) / 10 = 0.5. A magnitude at or above the threshold multiplies the colour by
// 0, and the input alpha is kept.
const char* const s_toonFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texWidth;
uniform highp float texHeight;
uniform highp float threshold;
uniform highp float quantizationLevels;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    highp vec2 w = vec2(texWidth, 0.0);
    highp vec2 h = vec2(0.0, texHeight);
    highp vec2 p = textureCoordinate;
    highp float topLeft = texture2D(inputImageTexture, p - w - h).r;
    highp float top = texture2D(inputImageTexture, p - h).r;
    highp float topRight = texture2D(inputImageTexture, p + w - h).r;
    highp float left = texture2D(inputImageTexture, p - w).r;
    highp float right = texture2D(inputImageTexture, p + w).r;
    highp float bottomLeft = texture2D(inputImageTexture, p - w + h).r;
    highp float bottom = texture2D(inputImageTexture, p + h).r;
    highp float bottomRight = texture2D(inputImageTexture, p + w + h).r;
    highp float horizontal = -topLeft - 2.0 * top - topRight + bottomLeft + 2.0 * bottom + bottomRight;
    highp float vertical = -bottomLeft - 2.0 * left - topLeft + bottomRight + 2.0 * right + topRight;
    highp float magnitude = length(vec2(horizontal, vertical));
    highp vec3 posterized = floor(c.rgb * quantizationLevels + 0.5) / quantizationLevels;
    gl_FragColor = vec4(posterized * (1.0 - step(threshold, magnitude)), c.a);
}
)";

}

LumioToonFilter::LumioToonFilter() : LumioQuantizedEdgeFilter(s_toonFragmentShader) {}
