#pragma once
#include <memory>

#include "src/Classes/MVLib/Lumio/LumioOutput.h"

namespace ui {
class View;
}

// A source that draws a view of the toolkit (with its subviews) and pushes the picture as one frame on each
// update; frame times follow the main run loop's clock from the first update.
class LumioUIElement : public LumioOutput {
public:
    const std::shared_ptr<ui::View>& view() const { return m_view; }
    // The view's bounds in pixels at the screen's scale.
    Size layerSizeInPixels() const;
    void update();
    MediaTime time() const { return m_time; }

protected:
    explicit LumioUIElement(std::shared_ptr<ui::View> view);

private:
    std::shared_ptr<ui::View> m_view;
    MediaTime m_time = MediaTime::invalid();
    double m_actualTimeOfLastUpdate = 0;   // the main run loop's clock
};
