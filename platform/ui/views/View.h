#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/LayoutConstraint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BitmapContext;

namespace ui {

class GestureRecognizer;
class Interaction;
class ViewController;
class Window;

// Which margins and sizes of a view follow its superview's size (the platform's bits).
namespace Autoresizing {
constexpr uint32_t None = 0;
constexpr uint32_t FlexibleLeftMargin = 1;
constexpr uint32_t FlexibleWidth = 2;
constexpr uint32_t FlexibleRightMargin = 4;
constexpr uint32_t FlexibleTopMargin = 8;
constexpr uint32_t FlexibleHeight = 16;
constexpr uint32_t FlexibleBottomMargin = 32;
}

// How a view's picture fills its bounds.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

// A rectangle on screen with a tree of subviews: geometry, appearance, hit-testing, layout by autoresizing,
// constraints or code, touches and gesture recognisers. Views are owned by their superview (or by whoever made
// them) through shared pointers; the superview link is a plain back pointer.
class View : public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry
    Rect frame() const { return m_layer->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_layer->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return m_layer->position(); }
    void setCenter(Point center) { m_layer->setPosition(center); }
    const AffineTransform& transform() const { return m_layer->transform(); }
    virtual void setTransform(const AffineTransform& transform) { m_layer->setTransform(transform); }

    // Appearance
    Layer& layer() const { return *m_layer; }
    const std::shared_ptr<Layer>& layerPointer() const { return m_layer; }
    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha) { m_layer->setOpacity(alpha); }
    bool isHidden() const { return m_layer->isHidden(); }
    virtual void setHidden(bool hidden) { m_layer->setHidden(hidden); }
    Color backgroundColor() const { return m_layer->backgroundColor(); }
    void setBackgroundColor(Color color) { m_layer->setBackgroundColor(color); }
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode) { m_contentMode = mode; }
    // The view's own tint, else its superview's, else the system blue.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color) { m_tintColor = color; }

    // Identity and behaviour
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string identifier) { m_accessibilityIdentifier = std::move(identifier); }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
    uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(uint32_t mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }

    // The tree
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View& sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View& view);
    void sendSubviewToBack(const View& view);
    bool isDescendantOf(const View& view) const;
    // This view or the first descendant (depth first, front to back at each level) with the tag.
    View* viewWithTag(int tag);
    View* viewWithAccessibilityIdentifier(const std::string& identifier);
    Window* window() const;
    // Hooks for subclasses.
    virtual void didAddSubview(View&) {}
    virtual void willRemoveSubview(View&) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // Coordinates: `view` null means the window (the root of this view's tree).
    Point convertPointTo(Point point, const View* view) const;
    Point convertPointFrom(Point point, const View* view) const;
    Rect convertRectTo(const Rect& rect, const View* view) const;
    Rect convertRectFrom(const Rect& rect, const View* view) const;

    // Hit-testing: the deepest visible, interactive view under `point` (in this view's coordinates).
    virtual View* hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // Layout
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this view and its subtree now when any part of it asked for layout.
    void layoutIfNeeded();
    // Solves the constraints that place the subviews; subclasses call it first, then place what they own.
    virtual void layoutSubviews();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // The size the content wants; a negative side means none.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    // The content's size has changed: a view that constraints place takes its new size at the next layout.
    void invalidateIntrinsicContentSize();

    // Constraints held by this view.
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }
    void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const LayoutConstraint& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) { m_translatesAutoresizingMask = translates; }

    // Drawing of the view's own content (over its background, under its subviews), in bounds coordinates.
    virtual void draw(BitmapContext& context, const Rect& rect);
    void setNeedsDisplay() { m_needsDisplay = true; }
    bool needsDisplay() const { return m_needsDisplay; }
    void clearNeedsDisplay() { m_needsDisplay = false; }

    // Gesture recognisers
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }
    void addInteraction(std::shared_ptr<Interaction> interaction);
    const std::vector<std::shared_ptr<Interaction>>& interactions() const { return m_interactions; }

    // Touches; by default they go on to the superview.
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);

    // The keyboard focus (text fields).
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

protected:
    // This view's coordinates and its superview's (for a window: the screen's).
    Point pointToSuperview(Point point) const;
    Point pointFromSuperview(Point point) const;

private:
    friend class ViewController;
    void notifyMovedToWindow();
    void resizeSubviews(Size oldSize);
    void queueForLayoutPass();

    std::shared_ptr<Layer> m_layer;
    View* m_superview = nullptr;
    ViewController* m_viewController = nullptr;   // the controller whose view this is
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
    std::vector<std::shared_ptr<Interaction>> m_interactions;
    std::optional<Color> m_tintColor;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    std::string m_accessibilityIdentifier;
    int m_tag = 0;
    uint32_t m_autoresizingMask = Autoresizing::None;
    bool m_autoresizesSubviews = true;
    bool m_userInteractionEnabled = true;
    bool m_exclusiveTouch = false;
    bool m_translatesAutoresizingMask = true;
    bool m_needsLayout = true;
    bool m_subtreeNeedsLayout = true;
    bool m_queuedForLayoutPass = false;
    bool m_needsDisplay = true;
};

}
