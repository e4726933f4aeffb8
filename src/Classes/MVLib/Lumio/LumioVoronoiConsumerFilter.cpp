#include "src/Classes/MVLib/Lumio/LumioVoronoiConsumerFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioVoronoiSize.h"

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

LumioVoronoiConsumerFilter::LumioVoronoiConsumerFilter() : LumioTwoInputFilter(s_voronoiConsumerFragmentShader)
{
    m_sizeUniform = m_filterProgram->uniformIndex("size");
    // The program is shared with every other consumer and keeps the size the last of them set: this one draws
    // with its own.
    setSize(Size{}, m_sizeUniform);
}

void LumioVoronoiConsumerFilter::setSizeInPixels(Size size)
{
    m_sizeInPixels = size;
    if (lumioVoronoiSizeIsValid(size, "Voronoi point texture must be a power of 2.  Texture size "))
        setSize(size, m_sizeUniform);
}
