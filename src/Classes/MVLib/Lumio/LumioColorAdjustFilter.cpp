/*
 * Applies brightness, contrast, saturation and gamma, in that order, in one shader. Each stage is
 * switched on by its own integer uniform, and only when its setting differs from neutral. Each
 * setter clamps its setting, stores it, sets the switch and uploads the value; contrast and gamma
 * pass through factorForSetting first. canPassFrame reports whether all four are neutral.
 */
#include "src/Classes/MVLib/Lumio/LumioColorAdjustFilter.h"

#include <algorithm>

#include "src/Classes/MVLib/Lumio/GLProgram.h"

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

LumioColorAdjustFilter::LumioColorAdjustFilter() : LumioFilter(s_colorAdjustFragmentShader)
{
    m_contrastUniform = m_filterProgram->uniformIndex("contrast");
    m_contrastEnabledUniform = m_filterProgram->uniformIndex("contrastEnabled");
    m_brightnessUniform = m_filterProgram->uniformIndex("brightness");
    m_brightnessEnabledUniform = m_filterProgram->uniformIndex("brightnessEnabled");
    m_saturationUniform = m_filterProgram->uniformIndex("saturation");
    m_saturationEnabledUniform = m_filterProgram->uniformIndex("saturationEnabled");
    m_gammaUniform = m_filterProgram->uniformIndex("gamma");
    m_gammaEnabledUniform = m_filterProgram->uniformIndex("gammaEnabled");
    // Contrast 0 and gamma 0 map to factor 1 and saturation 1 is neutral, so these defaults switch
    // all four stages off.
    setContrast(0);
    setBrightness(0);
    setSaturation(1);
    setGamma(0);
}

double LumioColorAdjustFilter::factorForSetting(double setting)
{
    return setting >= 0 ? setting + 1 : (setting + 1) * 0.5 + 0.5;
}

void LumioColorAdjustFilter::setContrast(double contrast)
{
    // The value is clamped before the switch test, so an out-of-range input is stored, and
    // returned by the getter, in its clamped form.
    m_contrast = std::clamp(contrast, -1.0, 1.0);
    setInteger(m_contrast != 0 ? 1 : 0, m_contrastEnabledUniform);
    // Setting 0.5 sends factor 1.5, so a component at 0.7 becomes 0.5 + 0.2 * 1.5 = 0.8.
    setFloat(GLfloat(factorForSetting(m_contrast)), m_contrastUniform);
}

void LumioColorAdjustFilter::setBrightness(double brightness)
{
    m_brightness = std::clamp(brightness, -1.0, 1.0);
    setInteger(m_brightness != 0 ? 1 : 0, m_brightnessEnabledUniform);
    setFloat(GLfloat(m_brightness), m_brightnessUniform);
}

void LumioColorAdjustFilter::setSaturation(double saturation)
{
    // Saturation is a direct factor in 0..2: 0 gives grey at the pixel's luminance, and 2 doubles
    // each component's distance from that grey.
    m_saturation = std::clamp(saturation, 0.0, 2.0);
    setInteger(m_saturation != 1 ? 1 : 0, m_saturationEnabledUniform);
    setFloat(GLfloat(m_saturation), m_saturationUniform);
}

void LumioColorAdjustFilter::setGamma(double gamma)
{
    m_gamma = std::clamp(gamma, -1.0, 1.0);
    setInteger(m_gamma != 0 ? 1 : 0, m_gammaEnabledUniform);
    setFloat(GLfloat(factorForSetting(m_gamma)), m_gammaUniform);
}

// Only exactly neutral settings count; a contrast of 0.0001 still runs the shader.
bool LumioColorAdjustFilter::canPassFrame()
{
    return m_contrast == 0 && m_saturation == 1 && m_brightness == 0 && m_gamma == 0;
}
