/*
 * Replaces base pixels whose chroma is near a key colour with the overlay, fading across a
 * smoothing band. Each setter stores its value and pushes it to a uniform that the constructor
 * looked up once.
 */
#include "src/Classes/MVLib/Lumio/LumioChromaKeyBlendFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// The distance sets luminance aside: each colour loses its weighted luma, and only the scaled
// red-minus-luma and blue-minus-luma differences are compared. A distance below
// thresholdSensitivity gives k = 1 (full overlay), a distance above threshold plus smoothing gives
// 0, and values between get a smooth ramp. The mix blends alpha as well.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
mediump float chromaDistance(mediump vec3 c, mediump vec3 key)
{
    mediump float keyY = 0.2989 * key.r + 0.5866 * key.g + 0.1145 * key.b;
    mediump float Y = 0.2989 * c.r + 0.5866 * c.g + 0.1145 * c.b;
    return distance(vec2(0.7132 * (c.r - Y), 0.5647 * (c.b - Y)),
        vec2(0.7132 * (key.r - keyY), 0.5647 * (key.b - keyY)));
}
uniform mediump float thresholdSensitivity;
uniform mediump float smoothing;
uniform mediump vec3 colorToReplace;
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    mediump float k = 1.0 - smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
        chromaDistance(b.rgb, colorToReplace));
    gl_FragColor = mix(b, o, k);
}
)";

}

LumioChromaKeyBlendFilter::LumioChromaKeyBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
    m_thresholdSensitivityUniform = m_filterProgram->uniformIndex("thresholdSensitivity");
    m_smoothingUniform = m_filterProgram->uniformIndex("smoothing");
    m_colorToReplaceUniform = m_filterProgram->uniformIndex("colorToReplace");
    setThresholdSensitivity(0.4f);
    setSmoothing(0.1f);
    // The default key is pure green.
    setColorToReplaceRed(0, 1, 0);
}

void LumioChromaKeyBlendFilter::setThresholdSensitivity(float thresholdSensitivity)
{
    m_thresholdSensitivity = thresholdSensitivity;
    setFloat(GLfloat(thresholdSensitivity), m_thresholdSensitivityUniform);
}

void LumioChromaKeyBlendFilter::setSmoothing(float smoothing)
{
    m_smoothing = smoothing;
    setFloat(GLfloat(smoothing), m_smoothingUniform);
}

// Sends the colour straight to the shader and stores nothing.
void LumioChromaKeyBlendFilter::setColorToReplaceRed(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_colorToReplaceUniform);
}
