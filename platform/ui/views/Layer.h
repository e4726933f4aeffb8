#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/views/BasicAnimation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BitmapContext;

namespace ui {

class View;

// How a layer's picture fills its bounds.
enum class ContentsGravity { Resize, ResizeAspect, ResizeAspectFill, Center };

// A rectangle of drawn content in a tree of layers: geometry, colours, corners, border, shadow, a picture,
// sublayers and running animations. Every view draws through one (its `layer()`); screens also add layers
// of their own (the camera preview, a thumbnail growing in).
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Geometry: the frame is the bounds' size placed around `position`, through the transform.
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point position() const { return m_position; }
    void setPosition(Point position);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);
    Rect frame() const;
    void setFrame(const Rect& frame);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color) { m_backgroundColor = color; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(Color color) { m_borderColor = color; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }
    // A layer whose outline (placed by its frame in this layer's bounds) is all of this layer that shows:
    // background, picture, sublayers, border and shadow alike. Not a sublayer; null for none.
    const std::shared_ptr<Layer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer> mask) { m_mask = std::move(mask); }

    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(Color color) { m_shadowColor = color; }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset) { m_shadowOffset = offset; }
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity) { m_shadowOpacity = opacity; }
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius) { m_shadowRadius = radius; }

    // The picture drawn over the background. A provider, when set, is asked for the picture each time the
    // layer is drawn (a GPU view hands over its last presented frame this way) and wins over `contents`.
    const Image& contents() const { return m_contents; }
    void setContents(Image image) { m_contents = std::move(image); }
    using ContentsProvider = std::function<Image()>;
    void setContentsProvider(ContentsProvider provider) { m_contentsProvider = std::move(provider); }
    Image currentContents() const;
    ContentsGravity contentsGravity() const { return m_contentsGravity; }
    void setContentsGravity(ContentsGravity gravity) { m_contentsGravity = gravity; }
    // Pixels per point of the layer's picture: the screen's for a view's layer, 1 for a free layer, unless set.
    double contentsScale() const;
    void setContentsScale(double scale) { m_contentsScale = scale; }

    // Drawing of the layer's own over its background and picture, in its bounds coordinates (a shape layer
    // fills its path); nothing for a plain layer.
    virtual void drawInContext(BitmapContext&) const {}
    // Adds to the context's path the outline this layer covers as a mask, in its bounds coordinates: its
    // bounds rounded by its corner radius (a shape layer: its path).
    virtual void addCoverageToContext(BitmapContext& context) const;

    // The tree, back to front.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    Layer* superlayer() const { return m_superlayer; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
    void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer& sibling);
    void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer& sibling);
    void removeFromSuperlayer();
    // The view this layer draws, or null for a free layer.
    View* view() const { return m_view; }

    // Laid out with the owning view (or, for a free layer, with the view whose layer holds it).
    virtual void layoutSublayers() {}

    // Animations by key: a new one under a used key replaces the old. Each ends by itself after its total
    // duration on the run loop's clock.
    void addAnimation(BasicAnimation animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    const BasicAnimation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // The value drawn now for a key path: the running animation's, else the layer's own.
    double presentationValue(const std::string& keyPath, double modelValue) const;

private:
    friend class View;
    struct Running {
        BasicAnimation animation;
        double beginTime = 0;
        uint64_t endTimer = 0;
    };
    void endAnimation(const std::string& key, bool finished);

    Rect m_bounds;
    Point m_position;
    AffineTransform m_transform;
    double m_opacity = 1;
    bool m_hidden = false;
    Color m_backgroundColor = Color::clear();
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    bool m_masksToBounds = false;
    Color m_shadowColor = Color::black();
    Size m_shadowOffset{0, -3};
    double m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    Image m_contents;
    ContentsProvider m_contentsProvider;
    ContentsGravity m_contentsGravity = ContentsGravity::Resize;
    std::optional<double> m_contentsScale;
    std::shared_ptr<Layer> m_mask;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    Layer* m_superlayer = nullptr;
    View* m_view = nullptr;
    std::map<std::string, Running> m_animations;
};

}
