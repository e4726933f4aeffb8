/*
 * Mixes the input with its blurred copy in the two-input base's mix stage.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioUnsharpMaskFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

namespace {

// Intensity weights the sharp image and 1 - intensity weights the blur. At 2, a sharp 0.6 over a
// blurred 0.5 gives 1.2 - 0.5 = 0.7.
const char* const s_unsharpMaskFragmentShader = R"(varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform highp float intensity;
void main()
{
    lowp vec4 sharpImageColor = texture2D(inputImageTexture, textureCoordinate);
    lowp vec3 blurredImageColor = texture2D(inputImageTexture2, textureCoordinate2).rgb;
    gl_FragColor = vec4(sharpImageColor.rgb * intensity + blurredImageColor * (1.0 - intensity), sharpImageColor.a);
}
)";

}

LumioUnsharpMaskFilter::LumioUnsharpMaskFilter() : LumioBlurredTwoInputFilter(s_unsharpMaskFragmentShader)
{
    setIntensity(1.0);
    setBlurSize(1.0);
}

// Stores the value for the getter and sends it to the mix stage by uniform name.
void LumioUnsharpMaskFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    m_mixFilter->setFloat(GLfloat(intensity), "intensity");
}
