#pragma once
#include "src/Classes/MVLib/Lumio/LumioCenteredDistortionFilter.h"

// A glass ball: the picture seen through a refracting sphere of the radius, transparent black around it.
class LumioSphereRefractionFilter : public LumioCenteredDistortionFilter {
public:
    void setRefractiveIndex(double refractiveIndex);
    double refractiveIndex() const { return m_refractiveIndex; }

protected:
    LumioSphereRefractionFilter();
    // Another sphere shader with the same uniforms.
    explicit LumioSphereRefractionFilter(const std::string& fragmentShader);

private:
    GLint m_refractiveIndexUniform = -1;
    double m_refractiveIndex = 0;
};
