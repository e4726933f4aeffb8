/*
 * Takes each pixel's weighted luminance as the mix factor from firstColor to secondColor, keeping
 * alpha, so dark pixels lean to the first colour. With the defaults (0, 0, 0.5) and (1, 0, 0),
 * luminance 0.5 gives (0.5, 0, 0.25). The four-component colours are kept for the getters, and
 * only their first three components reach the shader.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioFalseColorFilter.h"

namespace {

const char* const s_falseColorFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform lowp vec3 firstColor;
uniform lowp vec3 secondColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(mix(firstColor, secondColor, dot(c.rgb, W)), c.a);
}
)";

}

LumioFalseColorFilter::LumioFalseColorFilter() : LumioFilter(s_falseColorFragmentShader)
{
    setFirstColor(LumioVector4{0, 0, 0.5f, 1});
    setSecondColor(LumioVector4{1, 0, 0, 1});
}

// Stores the whole vector, alpha included, then forwards red, green and blue. Calling
// setFirstColorRed alone changes only the uniform, so firstColor() keeps its old value.
void LumioFalseColorFilter::setFirstColor(const LumioVector4& firstColor)
{
    m_firstColor = firstColor;
    setFirstColorRed(firstColor[0], firstColor[1], firstColor[2]);
}

void LumioFalseColorFilter::setFirstColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    m_firstColorRGB.set({red, green, blue});
}

// Stores the whole vector for secondColor(), then forwards its first three components to the
// uniform, as the first-colour setter does.
void LumioFalseColorFilter::setSecondColor(const LumioVector4& secondColor)
{
    m_secondColor = secondColor;
    setSecondColorRed(secondColor[0], secondColor[1], secondColor[2]);
}

void LumioFalseColorFilter::setSecondColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    m_secondColorRGB.set({red, green, blue});
}
