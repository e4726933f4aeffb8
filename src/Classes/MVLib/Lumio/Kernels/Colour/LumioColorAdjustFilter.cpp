/*
 * Each of the four setters clamps its value, stores it for its getter, and sends the shader a
 * factor and an enable flag. The flag is off at the neutral value, so the shader skips that step.
 * canPassFrame reports the identity only when all four settings are neutral.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"

#include <algorithm>

namespace {

// Gamma is raised on components clamped at 0: a negative brightness can make one negative, and a power of a
// negative number is undefined in the shading language.
const char* const s_colorAdjustFragmentShader =
    "varying highp vec2 textureCoordinate;\n"
    "uniform sampler2D inputImageTexture;\n"
    "uniform lowp float contrast;\n"
    "uniform lowp float brightness;\n"
    "uniform lowp float saturation;\n"
    "uniform lowp float gamma;\n"
    "uniform int contrastEnabled;\n"
    "uniform int brightnessEnabled;\n"
    "uniform int saturationEnabled;\n"
    "uniform int gammaEnabled;\n"
    "const mediump vec3 luminanceWeighting = vec3(0.2125, 0.7154, 0.0721);\n"
    "void main()\n"
    "{\n"
    "    lowp vec4 color = texture2D(inputImageTexture, textureCoordinate);\n"
    "    mediump vec3 rgb = color.rgb;\n"
    "    if (brightnessEnabled == 1)\n"
    "        rgb = rgb + vec3(brightness);\n"
    "    if (contrastEnabled == 1)\n"
    "        rgb = (rgb - vec3(0.5)) * contrast + vec3(0.5);\n"
    "    if (saturationEnabled == 1) {\n"
    "        mediump float luminance = dot(rgb, luminanceWeighting);\n"
    "        rgb = vec3(luminance) + (rgb - vec3(luminance)) * saturation;\n"
    "    }\n"
    "    if (gammaEnabled == 1)\n"
    "        rgb = pow(max(rgb, vec3(0.0)), vec3(gamma));\n"
    "    gl_FragColor = vec4(rgb, color.a);\n"
    "}\n";

}

LumioColorAdjustFilter::LumioColorAdjustFilter() : LumioFilter(s_colorAdjustFragmentShader) {}

// The negative half of the range maps linearly onto [0.5, 1] and the positive half onto [1, 2].
// For example, -0.5 gives 0.5 * 0.5 + 0.5 = 0.75, and 0.5 gives 1.5.
double LumioColorAdjustFilter::factorForSetting(double setting)
{
    return setting >= 0 ? setting + 1 : (setting + 1) * 0.5 + 0.5;
}

void LumioColorAdjustFilter::setContrast(double contrast)
{
    // Contrast 0.5 becomes the factor 1.5, so a component of 0.8 becomes (0.8 - 0.5) * 1.5 + 0.5 =
    // 0.95.
    m_contrast = std::clamp(contrast, -1.0, 1.0);
    m_contrastEnabled.set(m_contrast != 0);
    m_contrastFactor.set(GLfloat(factorForSetting(m_contrast)));
}

void LumioColorAdjustFilter::setBrightness(double brightness)
{
    // Unlike contrast and gamma, brightness goes to the shader unchanged as an additive offset,
    // not through factorForSetting.
    m_brightness = std::clamp(brightness, -1.0, 1.0);
    m_brightnessEnabled.set(m_brightness != 0);
    m_brightnessFactor.set(GLfloat(m_brightness));
}

void LumioColorAdjustFilter::setSaturation(double saturation)
{
    // Saturation is used directly as the factor: 0 gives the luminance grey, and 2 doubles each
    // channel's distance from that luminance.
    m_saturation = std::clamp(saturation, 0.0, 2.0);
    m_saturationEnabled.set(m_saturation != 1);
    m_saturationFactor.set(GLfloat(m_saturation));
}

void LumioColorAdjustFilter::setGamma(double gamma)
{
    // Gamma 0.5 becomes the exponent 1.5, darkening 0.5 to about 0.35. Gamma -1 becomes the
    // exponent 0.5, which lightens.
    m_gamma = std::clamp(gamma, -1.0, 1.0);
    m_gammaEnabled.set(m_gamma != 0);
    m_gammaFactor.set(GLfloat(factorForSetting(m_gamma)));
}

bool LumioColorAdjustFilter::canPassFrame()
{
    // This reads the clamped settings, so it agrees with the four enable flags. Any non-neutral
    // value, however small, keeps the stage drawing.
    return m_contrast == 0 && m_saturation == 1 && m_brightness == 0 && m_gamma == 0;
}
