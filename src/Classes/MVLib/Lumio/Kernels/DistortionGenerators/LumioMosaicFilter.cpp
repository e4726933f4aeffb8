/*
 * Loads a bundle image as the tile set and feeds it to the filter through a weak target at a fixed
 * input index, while clamping the tile-size uniforms. The shader chooses one tile per display cell
 * from the darkness of the picture.
 */
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMosaicFilter.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioWeakTarget.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

namespace {

const char* const s_mosaicFragmentShader = R"(precision highp float;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform vec2 inputTileSize;
uniform vec2 displayTileSize;
uniform float numTiles;
uniform int colorOn;
void main()
{
    vec2 xy = textureCoordinate2 - mod(textureCoordinate2, displayTileSize);
    vec4 k = texture2D(inputImageTexture2, xy);
    float lum = 1.0 - dot(k, vec4(0.299, 0.587, 0.114, 0.0));
    float tileStep = 1.0 / numTiles;
    float index = (lum - mod(lum, tileStep)) / tileStep;
    float rowLength = 1.0 / inputTileSize.x;
    float column = mod(index, rowLength);
    float row = floor(index / rowLength);
    vec2 inTile = (textureCoordinate2 - xy) * (inputTileSize / displayTileSize);
    vec4 tile = texture2D(inputImageTexture, vec2(column * inputTileSize.x, row * inputTileSize.y) + inTile);
    gl_FragColor = colorOn == 1 ? tile * k : tile;
}
)";

// Each side clamped to [0, 1].
Size clampedToUnit(Size size) { return {std::clamp(size.width, 0.0, 1.0), std::clamp(size.height, 0.0, 1.0)}; }

}

LumioMosaicFilter::LumioMosaicFilter() : LumioTwoInputFilter(s_mosaicFragmentShader) {}

void LumioMosaicFilter::setTileSet(const std::string& tileSet)
{
    std::filesystem::path name(tileSet);
    // For "FilterImages/s0005/i0001.jpg" the type is "jpg" (substr drops the dot) and the name is
    // the path without extension; with no extension the type is empty.
    const std::string type = name.has_extension() ? name.extension().string().substr(1) : std::string();
    std::optional<std::filesystem::path> path = Bundle::main().pathForResource(name.replace_extension().string(), type);
    // If the path is missing, an error result stands in for a failed load, so both failures take
    // the same log-and-return path.
    Result<Image> image = path ? Image::withContentsOfFile(*path) : Result<Image>(Error{"not in the bundle"});
    if (!image) {
        zlog::error("LumioMosaicFilter: tile set ", tileSet, " left as it was: ", image.error().message);
        return;
    }
    // A new tile set takes the old one's input, not the picture's.
    const int index = m_pic ? m_tileSetIndex : nextAvailableTextureIndex();
    if (m_pic)
        m_pic->removeAllTargets();
    m_pic = makeLumio<LumioPicture>(*image, true);
    m_tileSetIndex = index;
    // shared_from_this needs the filter to be owned by a shared_ptr already, so this cannot run
    // from the constructor.
    auto self = std::dynamic_pointer_cast<LumioInput>(shared_from_this());
    m_pic->addTarget(std::make_shared<LumioWeakTarget>(self), index);
    // Draws the tile set once into its input, since a still picture sends no further frames.
    m_pic->processImage();
}

void LumioMosaicFilter::setInputTileSize(Size size) { m_inputTileSize.set(clampedToUnit(size)); }

void LumioMosaicFilter::setDisplayTileSize(Size size) { m_displayTileSize.set(clampedToUnit(size)); }
