#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// The last stage of every preset filter: brightness, contrast, saturation and gamma in one pass, in that order,
// each switched on only while it differs from its neutral value. Settings are clamped: contrast, brightness and
// gamma to [-1, 1] (neutral 0), saturation to [0, 2] (neutral 1).
class LumioColorAdjustFilter : public LumioFilter {
public:
    void setContrast(double contrast);
    void setBrightness(double brightness);
    void setSaturation(double saturation);
    void setGamma(double gamma);
    double contrast() const { return m_contrast; }
    double brightness() const { return m_brightness; }
    double saturation() const { return m_saturation; }
    double gamma() const { return m_gamma; }

    // Kept only; they change nothing in the image.
    double temperature() const { return m_temperature; }
    void setTemperature(double temperature) { m_temperature = temperature; }
    double tint() const { return m_tint; }
    void setTint(double tint) { m_tint = tint; }

    // The stage is the identity.
    bool canPassFrame() override;

    // A setting of [-1, 1] as the shader's factor: 0.5 at -1, 1 at 0, 2 at 1.
    static double factorForSetting(double setting);

protected:
    LumioColorAdjustFilter();

private:
    // The settings, and what the shader gets: each factor with a flag that switches its step on.
    double m_contrast = 0;
    double m_brightness = 0;
    double m_saturation = 1;
    double m_gamma = 0;
    LumioUniform<GLfloat> m_contrastFactor{*this, "contrast", 1};
    LumioUniform<bool> m_contrastEnabled{*this, "contrastEnabled"};
    LumioUniform<GLfloat> m_brightnessFactor{*this, "brightness"};
    LumioUniform<bool> m_brightnessEnabled{*this, "brightnessEnabled"};
    LumioUniform<GLfloat> m_saturationFactor{*this, "saturation", 1};
    LumioUniform<bool> m_saturationEnabled{*this, "saturationEnabled"};
    LumioUniform<GLfloat> m_gammaFactor{*this, "gamma", 1};
    LumioUniform<bool> m_gammaEnabled{*this, "gammaEnabled"};
    double m_temperature = 0;
    double m_tint = 0;
};
