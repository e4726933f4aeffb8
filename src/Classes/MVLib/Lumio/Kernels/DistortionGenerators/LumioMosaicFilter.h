#pragma once
#include <memory>
#include <string>

#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

class LumioPicture;

// Redraws the picture (input 1) as a mosaic of tiles from a tile set (input 0, a grid of tiles ordered light to
// dark): each display tile shows the tile whose place in the set matches the darkness of the picture there, tinted
// by the picture's colour while colour is on. The filter owns the tile set it loads; the tile set reaches the
// filter only through a weak target, so that dropping the filter frees both.
class LumioMosaicFilter : public LumioTwoInputFilter {
public:
    // Loads the bundle image of that name ("FilterImages/s0005/i0001.jpg") with smooth scaling, drops the previous
    // tile set and attaches the new one at the next free input, then draws it once. A missing or unreadable image
    // is logged and keeps the previous tile set.
    void setTileSet(const std::string& tileSet);
    std::shared_ptr<LumioPicture> pic() const { return m_pic; }

    // Each component clamped to [0, 1].
    void setInputTileSize(Size size);
    Size inputTileSize() const { return m_inputTileSize.value(); }
    void setDisplayTileSize(Size size);
    Size displayTileSize() const { return m_displayTileSize.value(); }
    void setNumTiles(double numTiles) { m_numTiles.set(float(numTiles)); }
    double numTiles() const { return m_numTiles.value(); }
    void setColorOn(bool colorOn) { m_colorOn.set(colorOn); }
    bool colorOn() const { return m_colorOn.value(); }

protected:
    LumioMosaicFilter();

private:
    std::shared_ptr<LumioPicture> m_pic;
    int m_tileSetIndex = 0;
    LumioUniform<bool> m_colorOn{*this, "colorOn", true};
    LumioUniform<float> m_numTiles{*this, "numTiles", 64};
    LumioUniform<Size> m_inputTileSize{*this, "inputTileSize", {0.125, 0.125}};
    LumioUniform<Size> m_displayTileSize{*this, "displayTileSize", {0.025, 0.025}};
};
