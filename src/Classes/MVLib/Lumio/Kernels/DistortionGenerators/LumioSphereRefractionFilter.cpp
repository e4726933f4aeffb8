/*
 * Shows the picture refracted through a sphere. The default constructor delegates with its own
 * shader, and both constructors start the radius at 0.25.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSphereRefractionFilter.h"

namespace {

// Outside the radius step gives 0, which clears every channel. The depth is the sphere's height
// above the fragment; the straight-on ray is refracted through that normal, and its x and y are
// mapped to 0..1. At the centre the normal is (0, 0, 1), so the ray is unbent and samples (0.5,
// 0.5).
const char* const s_sphereRefractionFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp vec2 center;
uniform highp float radius;
uniform highp float aspectRatio;
uniform highp float refractiveIndex;
void main()
{
    highp vec2 here = vec2(textureCoordinate.x, textureCoordinate.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    highp float distanceFromCenter = distance(center, here);
    lowp float checkForPresenceWithinSphere = step(distanceFromCenter, radius);
    distanceFromCenter = distanceFromCenter / radius;
    highp float normalizedDepth = radius * sqrt(max(1.0 - distanceFromCenter * distanceFromCenter, 0.0));
    highp vec3 sphereNormal = normalize(vec3(here - center, normalizedDepth));
    highp vec3 refractedVector = refract(vec3(0.0, 0.0, -1.0), sphereNormal, refractiveIndex);
    gl_FragColor = texture2D(inputImageTexture, (refractedVector.xy + 1.0) * 0.5) * checkForPresenceWithinSphere;
}
)";

}

LumioSphereRefractionFilter::LumioSphereRefractionFilter()
    : LumioSphereRefractionFilter(s_sphereRefractionFragmentShader)
{
}

LumioSphereRefractionFilter::LumioSphereRefractionFilter(const std::string& fragmentShader)
    : LumioCenteredDistortionFilter(fragmentShader, true)
{
    setRadius(0.25);
}
