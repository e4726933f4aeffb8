/*
 * Turns a 256-bin histogram into a bar chart. Each column reads its bin from the input's middle
 * row, and a pixel lights every channel whose count reaches the pixel's height above the bottom.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramGenerator.h"

namespace {

const char* const s_histogramGeneratorFragmentShader = R"(varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp vec4 backgroundColor;
void main()
{
    lowp vec3 bins = texture2D(inputImageTexture, vec2(textureCoordinate.x, 0.5)).rgb;
    lowp float height = 1.0 - textureCoordinate.y;
    lowp vec3 lit = step(vec3(height), bins);
    gl_FragColor = mix(backgroundColor, vec4(lit, 1.0), lit.r + lit.g + lit.b);
}
)";

}

LumioHistogramGenerator::LumioHistogramGenerator() : LumioFilter(s_histogramGeneratorFragmentShader) {}

// A pixel where no channel is lit shows exactly this colour.
void LumioHistogramGenerator::setBackgroundColorRed(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    m_backgroundColor.set({red, green, blue, alpha});
}
