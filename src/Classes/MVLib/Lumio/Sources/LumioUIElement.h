#pragma once
#include <memory>

#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

namespace ui {
class Layer;
class View;
}

// A source that draws a view of the toolkit (with its subviews), or a bare layer (with its sublayers), and
// pushes the picture as one frame on each update; frame times follow the main run loop's clock from the first
// update.
class LumioUIElement : public LumioOutput {
public:
    // Null when made from a layer.
    const std::shared_ptr<ui::View>& view() const { return m_view; }
    const std::shared_ptr<ui::Layer>& layer() const { return m_layer; }
    // The layer's bounds in pixels at its contents scale (a view's: the screen's).
    Size layerSizeInPixels() const;
    void update();
    MediaTime time() const { return m_time; }

protected:
    explicit LumioUIElement(std::shared_ptr<ui::View> view);
    explicit LumioUIElement(std::shared_ptr<ui::Layer> layer);

private:
    std::shared_ptr<ui::View> m_view;
    std::shared_ptr<ui::Layer> m_layer;
    MediaTime m_time = MediaTime::invalid();
    double m_actualTimeOfLastUpdate = 0;   // the main run loop's clock
};
