/*
 * Keeps colours near the key and greys the rest. The shader removes luma from the pixel and from
 * the key, scales the red and blue differences, and takes the distance between the two. It keeps
 * the pixel below thresholdSensitivity and shows opaque luminance grey beyond thresholdSensitivity
 * + smoothing, fading between the two. The constructor looks up the uniforms before sending the
 * defaults.
 */
#include "src/Classes/MVLib/Lumio/LumioColorPickFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// keep is 1 up to the threshold and 0 from threshold + smoothing. With the defaults 0.4 and 0.1, a
// distance of 0.45 is the midpoint, so smoothstep gives 0.5 and the output is half original, half
// grey.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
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
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float keep = 1.0 - smoothstep(thresholdSensitivity, thresholdSensitivity + smoothing,
        chromaDistance(c.rgb, colorToReplace));
    lowp float L = dot(c.rgb, W);
    gl_FragColor = mix(vec4(L, L, L, 1.0), c, keep);
}
)";

}

LumioColorPickFilter::LumioColorPickFilter()
    : LumioFilter(s_fragmentShader)
{
    // The setters below send to these indices, so the lookups must run first.
    m_thresholdSensitivityUniform = m_filterProgram->uniformIndex("thresholdSensitivity");
    m_smoothingUniform = m_filterProgram->uniformIndex("smoothing");
    m_colorToReplaceUniform = m_filterProgram->uniformIndex("colorToReplace");
    setThresholdSensitivity(0.4f);
    setSmoothing(0.1f);
    setColorToReplaceRed(0, 1, 0);
}

void LumioColorPickFilter::setThresholdSensitivity(float thresholdSensitivity)
{
    m_thresholdSensitivity = thresholdSensitivity;
    setFloat(GLfloat(thresholdSensitivity), m_thresholdSensitivityUniform);
}

void LumioColorPickFilter::setSmoothing(float smoothing)
{
    m_smoothing = smoothing;
    setFloat(GLfloat(smoothing), m_smoothingUniform);
}

// The key colour is uploaded only; no member keeps it.
void LumioColorPickFilter::setColorToReplaceRed(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_colorToReplaceUniform);
}
