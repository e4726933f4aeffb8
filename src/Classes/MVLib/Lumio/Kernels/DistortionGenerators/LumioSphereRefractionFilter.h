#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCenteredDistortionFilter.h"

// A glass ball: the picture seen through a refracting sphere of the radius, transparent black around it.
class LumioSphereRefractionFilter : public LumioCenteredDistortionFilter {
public:
    void setRefractiveIndex(double refractiveIndex) { m_refractiveIndex.set(refractiveIndex); }
    double refractiveIndex() const { return m_refractiveIndex.value(); }

protected:
    LumioSphereRefractionFilter();
    // Another sphere shader with the same uniforms.
    explicit LumioSphereRefractionFilter(const std::string& fragmentShader);

private:
    LumioUniform<double> m_refractiveIndex{*this, "refractiveIndex", 0.71};
};
