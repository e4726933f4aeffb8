/*
 * Computes edge magnitude in two passes. The first turns the picture into luminance, and the
 * second samples the eight neighbours and combines them through a text-built shader. Subclasses
 * reuse the second pass by passing their own fragment text. The neighbour step comes from the
 * framebuffer size unless a setter has fixed it, and it is uploaded to the second program before
 * each of its draws.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"

#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

// Delegates with the Sobel expression, scaled by the edge strength.
LumioSobelEdgeDetectionFilter::LumioSobelEdgeDetectionFilter()
    : LumioSobelEdgeDetectionFilter(magnitudeFragmentShader("length(vec2(h, v)) * edgeStrength"))
{
}

std::string LumioSobelEdgeDetectionFilter::magnitudeFragmentShader(const std::string& magnitude)
{
    // h subtracts the top row from the bottom row; v subtracts the left column from the right.
    // With a black top row and a white bottom row, h is 4, so the magnitude is 4 times
    // edgeStrength, clamped on write to a normalised colour buffer.
    return R"(precision mediump float;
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
    float magnitude = )"
        + magnitude + R"(;
    gl_FragColor = vec4(vec3(magnitude), 1.0);
}
)";
}

// Pass one uses the plain vertex and luminance shaders; pass two uses the nearby-texel vertex
// shader, which provides the neighbour coordinates.
LumioSobelEdgeDetectionFilter::LumioSobelEdgeDetectionFilter(const std::string& fragmentShader)
    : LumioTwoPassFilter(kLumioVertexShaderString, kLumioLuminanceFragmentShaderString,
                         kLumioNearbyTexelSamplingVertexShaderString, fragmentShader)
{
    // Looked up once, because the second program never changes.
    m_texelWidthUniform = m_secondFilterProgram->uniformIndex("texelWidth");
    m_texelHeightUniform = m_secondFilterProgram->uniformIndex("texelHeight");
}

void LumioSobelEdgeDetectionFilter::setTexelWidth(double texelWidth)
{
    // The flag is set in the same queue step as the value, so setupFilterForSize can't overwrite
    // it.
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_hasOverriddenImageSizeFactor = true;
        m_texelWidth = texelWidth;
    });
}

void LumioSobelEdgeDetectionFilter::setTexelHeight(double texelHeight)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_hasOverriddenImageSizeFactor = true;
        m_texelHeight = texelHeight;
    });
}

void LumioSobelEdgeDetectionFilter::setupFilterForSize(Size filterFrameSize)
{
    // An empty size would divide by zero, and an overridden step must stay.
    if (m_hasOverriddenImageSizeFactor || filterFrameSize.isEmpty())
        return;
    // For example, a 640-wide framebuffer gives a step of 1/640, or 0.0015625.
    m_texelWidth = 1 / filterFrameSize.width;
    m_texelHeight = 1 / filterFrameSize.height;
}

void LumioSobelEdgeDetectionFilter::setUniformsForProgramAtIndex(unsigned programIndex)
{
    // The base's uniforms are set first, then the step is added for the second pass only.
    LumioTwoPassFilter::setUniformsForProgramAtIndex(programIndex);
    // The step is written before each second-pass draw, so filters sharing the program keep their own.
    if (programIndex == 1) {
        glUniform1f(m_texelWidthUniform, GLfloat(m_texelWidth));
        glUniform1f(m_texelHeightUniform, GLfloat(m_texelHeight));
    }
}
