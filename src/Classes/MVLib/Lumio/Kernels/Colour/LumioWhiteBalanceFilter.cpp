/*
 * Builds the white balance kernel. It turns kelvin and tint integers into two float shifts that
 * the shader uses; the integers are kept for the getters.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioWhiteBalanceFilter.h"

namespace {

// The tint moves Q by tint × 0.05226, clamped to ±0.5226. The overlay with warmFilter gives a warm
// version, and temperature mixes towards it. A negative temperature extrapolates away from it.
const char* const s_whiteBalanceFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float temperature;
uniform lowp float tint;
const lowp vec3 warmFilter = vec3(0.93, 0.54, 0.0);
const mediump mat3 RGBtoYIQ = mat3(0.299, 0.587, 0.114, 0.596, -0.274, -0.322, 0.212, -0.523, 0.311);
const mediump mat3 YIQtoRGB = mat3(1.0, 0.956, 0.621, 1.0, -0.272, -0.647, 1.0, -1.105, 1.702);
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump vec3 yiq = RGBtoYIQ * c.rgb;
    yiq.b = clamp(yiq.b + tint * 0.5226 * 0.1, -0.5226, 0.5226);
    lowp vec3 rgb = YIQtoRGB * yiq;
    lowp vec3 processed = vec3(
        rgb.r < 0.5 ? 2.0 * rgb.r * warmFilter.r : 1.0 - 2.0 * (1.0 - rgb.r) * (1.0 - warmFilter.r),
        rgb.g < 0.5 ? 2.0 * rgb.g * warmFilter.g : 1.0 - 2.0 * (1.0 - rgb.g) * (1.0 - warmFilter.g),
        rgb.b < 0.5 ? 2.0 * rgb.b * warmFilter.b : 1.0 - 2.0 * (1.0 - rgb.b) * (1.0 - warmFilter.b));
    gl_FragColor = vec4(mix(rgb, processed, temperature), c.a);
}
)";

}

// Both defaults give shifts of 0, so the picture passes unchanged.
LumioWhiteBalanceFilter::LumioWhiteBalanceFilter() : LumioFilter(s_whiteBalanceFragmentShader)
{
    setTemperature(5000);
    setTint(0);
}

// The slope differs on each side of 5000. 4000 K gives −1000 × 0.0004 = −0.4, while 7000 K gives
// 2000 × 0.00006 = 0.12.
void LumioWhiteBalanceFilter::setTemperature(GLint kelvin)
{
    // The kelvin value itself is stored so temperature() returns what was set, not the shift.
    m_temperature = kelvin;
    const float difference = float(kelvin) - 5000.0f;
    m_temperatureShift.set(GLfloat(double(difference) * (kelvin < 5000 ? 0.0004 : 0.00006)));
}

void LumioWhiteBalanceFilter::setTint(GLint tint)
{
    m_tint = tint;
    // A tint of 50 gives 0.5, which moves Q by 0.5 × 0.05226 ≈ 0.026.
    m_tintShift.set(GLfloat(tint / 100.0));
}
