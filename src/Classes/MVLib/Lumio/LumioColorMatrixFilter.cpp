/*
 * Builds the colour-matrix filter. The constructor looks up both uniforms and then sends an
 * identity matrix and an intensity of 1, so the output equals the input until one of them is
 * changed. Each setter keeps its value for the getter and sends it to its uniform.
 */
#include "src/Classes/MVLib/Lumio/LumioColorMatrixFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

const char* const s_colorMatrixFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp mat4 colorMatrix;
uniform lowp float intensity;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp vec4 m = c * colorMatrix;
    gl_FragColor = intensity * m + (1.0 - intensity) * c;
}
)";

}

LumioColorMatrixFilter::LumioColorMatrixFilter() : LumioFilter(s_colorMatrixFragmentShader)
{
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    m_colorMatrixUniform = m_filterProgram->uniformIndex("colorMatrix");
    setColorMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    setIntensity(1.0);
}

// Intensity blends linearly between the input and the matrix product: at 0 the input passes
// unchanged, and at 0.5 each channel lies halfway between the two.
void LumioColorMatrixFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}

void LumioColorMatrixFilter::setColorMatrix(const LumioMatrix4x4& colorMatrix)
{
    m_colorMatrix = colorMatrix;
    setMatrix4f(colorMatrix, m_colorMatrixUniform);
}
