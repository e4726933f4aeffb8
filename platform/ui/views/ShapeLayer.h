#pragma once
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/views/Layer.h"

#include <memory>

namespace ui {

// A layer that fills an outline (its path, in the layer's own coordinates). As another layer's mask it lets
// through what lies inside the outline and hides the rest.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create() { return std::make_shared<ShapeLayer>(); }

    const BezierPath& path() const { return m_path; }
    void setPath(BezierPath path) { m_path = std::move(path); }
    Color fillColor() const { return m_fillColor; }
    void setFillColor(Color color) { m_fillColor = color; }

    void drawInContext(BitmapContext& context) const override;
    void addCoverageToContext(BitmapContext& context) const override;

private:
    BezierPath m_path;
    Color m_fillColor = Color::black();
};

}
