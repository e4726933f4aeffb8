/*
 * Colours each Voronoi cell by sampling the first input at the seed position decoded from the
 * second input's colour.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioVoronoiConsumerFilter.h"

#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioVoronoiSize.h"

namespace {

const std::string s_voronoiConsumerFragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
varying vec2 textureCoordinate;
)" + std::string(kLumioVoronoiSeedDecodingString)
    + R"(
void main()
{
    vec4 colorLoc = texture2D(inputImageTexture2, textureCoordinate);
    gl_FragColor = texture2D(inputImageTexture, getCoordFromColor(colorLoc));
}
)";

}

LumioVoronoiConsumerFilter::LumioVoronoiConsumerFilter() : LumioTwoInputFilter(s_voronoiConsumerFragmentShader) {}

void LumioVoronoiConsumerFilter::setSizeInPixels(Size size)
{
    m_sizeInPixels = size;
    // The size is stored even when invalid, so sizeInPixels returns whatever was passed, while the
    // uniform keeps its previous value.
    if (lumioVoronoiSizeIsValid(size, "Voronoi point texture must be a power of 2.  Texture size "))
        m_size.set(size);
}
