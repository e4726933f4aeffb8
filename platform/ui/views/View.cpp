/*
 * Runs a tree of views, each of which owns a layer whose sublayers follow the subview order.
 * Inserting and removing keep the subview list, the layer tree and the superview pointer in step,
 * and report moves to the superview and to the window. A layout request marks the view and its
 * ancestors, then queues the view for one deferred pass that is posted on the main run loop; that
 * pass lays out each queued view's topmost ancestor through layoutIfNeeded. A size change first
 * resizes subviews by their autoresizing masks. Points are converted by walking up to the root
 * through each view's bounds, center and transform, then down the target's chain.
 */
#include "platform/ui/views/View.h"

#include "platform/ui/drawing/SystemColors.h"
#include "platform/ui/views/ConstraintSolver.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/events/CameraEventInteraction.h"
#include "platform/ui/events/GestureRecognizer.h"

#include <algorithm>

namespace ui {

namespace {

// Views that asked for layout are laid out together at the end of the run loop's current pass, as the
// platform does before it draws.
struct LayoutPass {
    // True from the moment a pass is posted until that pass starts running.
    bool scheduled = false;
    std::vector<std::weak_ptr<View>> roots;
};

// Never destroyed: a pass still queued when the process exits runs as the queues are shut down, after the
// statics' destructors.
LayoutPass& layoutPass()
{
    static auto* pass = new LayoutPass;
    return *pass;
}

}

// Each view that asks is queued once per pass, whether or not a pass is already coming: a pass queued by another
// view lays out only that view's window, and a view asking from its constructor (before anything owns it) is
// queued by its next ask.
void View::queueForLayoutPass()
{
    auto& pass = layoutPass();
    // A view that no shared_ptr owns yet, such as one still in its constructor, has an expired
    // weak_from_this. Its flag then stays false, so its next setNeedsLayout tries to queue it
    // again.
    if (auto weak = weak_from_this(); !weak.expired()) {
        pass.roots.push_back(weak);
        m_queuedForLayoutPass = true;
    }
    // Only one pass is posted at a time; later asks just add their view to the list.
    if (pass.scheduled)
        return;
    pass.scheduled = true;
    dispatch::RunLoop::main().post([] {
        auto& pass = layoutPass();
        // Cleared before any layout runs, so a view that asks for layout during this pass posts a
        // new pass instead of being dropped.
        pass.scheduled = false;
        auto roots = std::move(pass.roots);
        // A moved-from vector is valid but unspecified, so it is cleared before views queued
        // during this pass are added to it.
        pass.roots.clear();
        std::vector<std::shared_ptr<View>> views;
        // Each entry is locked into a strong reference so the view stays alive through the pass;
        // views already destroyed are skipped. The flag is reset first so that an ask made during
        // layout queues the view again.
        for (auto& weak : roots)
            if (auto view = weak.lock()) {
                view->m_queuedForLayoutPass = false;
                views.push_back(std::move(view));
            }
        for (auto& view : views) {
            View* top = view.get();
            // Layout starts at the root so that the ancestors marked by setNeedsLayout are walked
            // down to the view. When two queued views share a root, the second call finds the
            // flags cleared and returns at once.
            while (top->superview())
                top = top->superview();
            top->layoutIfNeeded();
        }
    });
}

View::View(const Rect& frame) : m_layer(Layer::create())
{
    m_layer->m_view = this;
    m_layer->setFrame(frame);
}

View::~View()
{
    // Subviews, recognizers and constraints can outlive this view, so their pointers back to it
    // are cleared here.
    for (auto& subview : m_subviews)
        subview->m_superview = nullptr;
    for (auto& recognizer : m_gestureRecognizers)
        recognizer->m_view = nullptr;
    for (auto& constraint : m_constraints)
        constraint->m_holder = nullptr;
    m_layer->m_view = nullptr;
}

void View::setFrame(const Rect& frame)
{
    // Only a change of size resizes subviews and asks for layout; a move alone does neither.
    Size oldSize = bounds().size;
    m_layer->setFrame(frame);
    if (bounds().size != oldSize) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
}

void View::setBounds(const Rect& bounds)
{
    Size oldSize = this->bounds().size;
    m_layer->setBounds(bounds);
    if (bounds.size != oldSize) {
        resizeSubviews(oldSize);
        setNeedsLayout();
    }
}

// Spreads a change of one side over the flexible parts (margin, size, margin) in proportion to their sizes.
static void flex(double& origin, double& length, double oldTotal, double newTotal, bool flexibleMin, bool flexibleSize,
                 bool flexibleMax)
{
    // Example: the total grows from 300 to 400, origin 50 and length 200, with flexible width and
    // right margin. The parts are {0, 200, 50} with sum 250, so the width takes 80 and the right
    // margin 20: the width becomes 280 and the origin stays 50.
    double delta = newTotal - oldTotal;
    if (delta == 0 || !(flexibleMin || flexibleSize || flexibleMax))
        return;
    double minMargin = origin, maxMargin = oldTotal - origin - length;
    double parts[3] = {flexibleMin ? minMargin : 0, flexibleSize ? length : 0, flexibleMax ? maxMargin : 0};
    bool flexible[3] = {flexibleMin, flexibleSize, flexibleMax};
    double sum = parts[0] + parts[1] + parts[2];
    int count = int(flexibleMin) + int(flexibleSize) + int(flexibleMax);
    double share[3];
    for (int i = 0; i < 3; ++i)
        share[i] = !flexible[i] ? 0 : sum > 0 ? delta * parts[i] / sum : delta / count;
    origin += share[0];
    length += share[1];
}

void View::resizeSubviews(Size oldSize)
{
    if (!m_autoresizesSubviews)
        return;
    Size newSize = bounds().size;
    for (auto& subview : m_subviews) {
        uint32_t mask = subview->m_autoresizingMask;
        // Subviews with no mask, and subviews that constraints place, keep their frames.
        if (mask == Autoresizing::None || !subview->m_translatesAutoresizingMask)
            continue;
        Rect frame = subview->frame();
        flex(frame.origin.x, frame.size.width, oldSize.width, newSize.width, mask & Autoresizing::FlexibleLeftMargin,
             mask & Autoresizing::FlexibleWidth, mask & Autoresizing::FlexibleRightMargin);
        flex(frame.origin.y, frame.size.height, oldSize.height, newSize.height, mask & Autoresizing::FlexibleTopMargin,
             mask & Autoresizing::FlexibleHeight, mask & Autoresizing::FlexibleBottomMargin);
        subview->setFrame(frame);
    }
}

Color View::tintColor() const
{
    // The tint comes from the nearest view, this one included, that sets one; otherwise it is the
    // system blue.
    for (const View* view = this; view; view = view->m_superview)
        if (view->m_tintColor)
            return *view->m_tintColor;
    return systemBlueColor();
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), m_subviews.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index)
{
    // Null, this view itself and any ancestor of this view are refused, since adding an ancestor
    // would make a cycle.
    if (!view || view.get() == this || isDescendantOf(*view))
        return;
    Window* oldWindow = view->window();
    // When the view moves within the same superview, erasing it first shifts later entries left,
    // so a target past its old place drops by one. Example: moving A in [A, B, C] to index 3
    // leaves [B, C] and index 2, the end.
    if (view->m_superview == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        size_t old = size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        if (old < index)
            --index;
    } else {
        view->removeFromSuperview();
    }
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + long(index), view);
    // The layer goes below the layer of the next subview, so the layer order keeps matching the
    // subview order.
    if (index + 1 < m_subviews.size())
        m_layer->insertSublayerBelow(view->m_layer, *m_subviews[index + 1]->m_layer);
    else
        m_layer->addSublayer(view->m_layer);
    view->m_superview = this;
    setNeedsLayout();
    view->didMoveToSuperview();
    didAddSubview(*view);
    // The window is compared before and after the move, so that only a real change of window is
    // reported through the whole subtree.
    if (view->window() != oldWindow)
        view->notifyMovedToWindow();
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &sibling; });
    // When the sibling is not a subview, the view goes to the back here and to the front in
    // insertSubviewAbove.
    insertSubview(std::move(view), it == m_subviews.end() ? 0 : size_t(it - m_subviews.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &sibling; });
    insertSubview(std::move(view), it == m_subviews.end() ? m_subviews.size() : size_t(it - m_subviews.begin()) + 1);
}

void View::removeFromSuperview()
{
    View* superview = m_superview;
    if (!superview)
        return;
    Window* oldWindow = window();
    // A first responder inside the removed subtree resigns before the subtree leaves the window.
    if (oldWindow) {
        View* responder = oldWindow->firstResponder();
        if (responder && (responder == this || responder->isDescendantOf(*this)))
            responder->resignFirstResponder();
    }
    superview->willRemoveSubview(*this);
    auto& list = superview->m_subviews;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& v) { return v.get() == this; });
    std::shared_ptr<View> keep;   // this view may be released with its entry: keep it to the end
    if (it != list.end()) {
        keep = *it;
        list.erase(it);
    }
    m_layer->removeFromSuperlayer();
    m_superview = nullptr;
    superview->setNeedsLayout();
    didMoveToSuperview();
    if (oldWindow)
        notifyMovedToWindow();
}

void View::notifyMovedToWindow()
{
    didMoveToWindow();
    // The list is copied because a didMoveToWindow handler may add or remove subviews.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->notifyMovedToWindow();
}

void View::bringSubviewToFront(const View& view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &view; });
    if (it == m_subviews.end())
        return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
    m_layer->addSublayer(keep->m_layer);
}

void View::sendSubviewToBack(const View& view)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &view; });
    if (it == m_subviews.end())
        return;
    auto keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), keep);
    m_layer->insertSublayer(keep->m_layer, 0);
}

bool View::isDescendantOf(const View& view) const
{
    // The walk starts at this view, so every view counts as a descendant of itself.
    for (const View* v = this; v; v = v->m_superview)
        if (v == &view)
            return true;
    return false;
}

// The search is depth-first, this view first, then each subview in order; the first match wins.
View* View::viewWithTag(int tag)
{
    if (m_tag == tag)
        return this;
    for (auto& subview : m_subviews)
        if (View* found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

View* View::viewWithAccessibilityIdentifier(const std::string& identifier)
{
    if (m_accessibilityIdentifier == identifier)
        return this;
    for (auto& subview : m_subviews)
        if (View* found = subview->viewWithAccessibilityIdentifier(identifier))
            return found;
    return nullptr;
}

Window* View::window() const
{
    // This is the first view in the superview chain, this one included, that is a Window.
    for (const View* v = this; v; v = v->m_superview)
        if (auto* window = dynamic_cast<const Window*>(v))
            return const_cast<Window*>(window);
    return nullptr;
}

Point View::pointToSuperview(Point point) const
{
    Rect b = bounds();
    // The point is made relative to the bounds center, transformed, then moved to the center.
    // Example: bounds (0, 0, 100, 50), center (200, 100) and identity: (10, 10) becomes (-40,
    // -15), then (160, 85).
    Point local{point.x - b.x() - b.width() / 2, point.y - b.y() - b.height() / 2};
    Point moved = transform().apply(local);
    return {moved.x + center().x, moved.y + center().y};
}

Point View::pointFromSuperview(Point point) const
{
    Rect b = bounds();
    // The exact inverse of pointToSuperview: subtract the center, undo the transform, then add
    // back the bounds center.
    Point local = transform().inverted().apply(Point{point.x - center().x, point.y - center().y});
    return {local.x + b.x() + b.width() / 2, local.y + b.y() + b.height() / 2};
}

Point View::convertPointTo(Point point, const View* view) const
{
    const View* v = this;
    // After this climb the point is in the root's bounds coordinates; a null target means that
    // space, as it does in convertPointFrom.
    for (; v->m_superview; v = v->m_superview)
        point = v->pointToSuperview(point);
    if (!view)
        return point;
    std::vector<const View*> chain;
    const View* t = view;
    // The chain holds the target and its ancestors below the target's root; it is applied from the
    // top down.
    for (; t->m_superview; t = t->m_superview)
        chain.push_back(t);
    if (t != v)   // different trees meet on the screen, through each root's frame
        point = t->pointFromSuperview(v->pointToSuperview(point));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->pointFromSuperview(point);
    return point;
}

Point View::convertPointFrom(Point point, const View* view) const
{
    if (view)
        return view->convertPointTo(point, this);
    std::vector<const View*> chain;
    for (const View* t = this; t->m_superview; t = t->m_superview)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->pointFromSuperview(point);
    return point;
}

static Rect boundingBox(const Point (&p)[4])
{
    // The box of all four converted corners, so a rotated rectangle gives the axis-aligned
    // rectangle that encloses it.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectTo(const Rect& rect, const View* view) const
{
    Point p[4] = {convertPointTo({rect.minX(), rect.minY()}, view), convertPointTo({rect.maxX(), rect.minY()}, view),
                  convertPointTo({rect.minX(), rect.maxY()}, view), convertPointTo({rect.maxX(), rect.maxY()}, view)};
    return boundingBox(p);
}

Rect View::convertRectFrom(const Rect& rect, const View* view) const
{
    Point p[4] = {
        convertPointFrom({rect.minX(), rect.minY()}, view), convertPointFrom({rect.maxX(), rect.minY()}, view),
        convertPointFrom({rect.minX(), rect.maxY()}, view), convertPointFrom({rect.maxX(), rect.maxY()}, view)};
    return boundingBox(p);
}

View* View::hitTest(Point point)
{
    // A hidden view, one that takes no interaction, one nearly transparent or one that misses the
    // point takes no hit, and neither do its subviews, even where they stick out.
    if (isHidden() || !m_userInteractionEnabled || alpha() < 0.01 || !pointInside(point))
        return nullptr;
    auto subviews = m_subviews;
    // The last subview is drawn on top, so it is tested first; the copy keeps the loop valid if
    // the list changes.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (View* hit = (*it)->hitTest((*it)->pointFromSuperview(point)))
            return hit;
    return this;
}

bool View::pointInside(Point point) const { return bounds().contains(point); }

void View::setNeedsLayout()
{
    m_needsLayout = true;
    // Ancestors are marked up to the first one already marked, so layoutIfNeeded can find this
    // view by walking down from the root.
    for (View* v = m_superview; v && !v->m_subtreeNeedsLayout; v = v->m_superview)
        v->m_subtreeNeedsLayout = true;
    if (!m_queuedForLayoutPass)
        queueForLayoutPass();
}

void View::layoutIfNeeded()
{
    if (!m_needsLayout && !m_subtreeNeedsLayout)
        return;
    if (m_needsLayout) {
        // Cleared before layoutSubviews, so a layout that asks for layout again is kept for a
        // later pass.
        m_needsLayout = false;
        if (m_viewController)
            m_viewController->viewWillLayoutSubviews();
        layoutSubviews();
        if (m_viewController)
            m_viewController->viewDidLayoutSubviews();
        m_layer->layoutSublayers();
        // Sublayers with no view are laid out here; layers that belong to views are laid out when
        // those views lay themselves out.
        for (auto& sublayer : m_layer->sublayers())
            if (!sublayer->view())
                sublayer->layoutSublayers();
    }
    m_subtreeNeedsLayout = false;
    // The list is copied because laying out a subview may add or remove subviews.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->layoutIfNeeded();
}

// By default a view is laid out by solving its constraints.
void View::layoutSubviews() { ConstraintSolver(*this).solve(); }

void View::invalidateIntrinsicContentSize()
{
    // The constraints that place a view are solved by its superview's layout.
    if (!m_translatesAutoresizingMask && m_superview)
        m_superview->setNeedsLayout();
}

Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit()
{
    Rect f = frame();
    setFrame({f.origin, sizeThatFits(f.size)});
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint)
{
    // Adding a constraint to its own holder does nothing; a constraint held elsewhere is removed
    // there first.
    if (!constraint || constraint->m_holder == this)
        return;
    if (constraint->m_holder)
        constraint->m_holder->removeConstraint(*constraint);
    constraint->m_holder = this;
    m_constraints.push_back(constraint);
    constraint->invalidateLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        addConstraint(constraint);
}

void View::removeConstraint(const LayoutConstraint& constraint)
{
    auto it = std::find_if(m_constraints.begin(), m_constraints.end(), [&](auto& c) { return c.get() == &constraint; });
    if (it == m_constraints.end())
        return;
    // A copy keeps the constraint alive until it has invalidated the layout and dropped its
    // holder.
    auto removed = *it;
    m_constraints.erase(it);
    removed->invalidateLayout();
    removed->m_holder = nullptr;
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        if (constraint)
            removeConstraint(*constraint);
}

void View::draw(BitmapContext&, const Rect&) {}

void View::addInteraction(std::shared_ptr<Interaction> interaction)
{
    // An interaction already attached to any view is refused, unlike a gesture recognizer, which
    // moves to the new view.
    if (!interaction || interaction->m_view)
        return;
    interaction->m_view = this;
    m_interactions.push_back(std::move(interaction));
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    if (recognizer->m_view)
        recognizer->m_view->removeGestureRecognizer(*recognizer);
    recognizer->m_view = this;
    m_gestureRecognizers.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer)
{
    auto it = std::find_if(m_gestureRecognizers.begin(), m_gestureRecognizers.end(),
                           [&](auto& r) { return r.get() == &recognizer; });
    if (it == m_gestureRecognizers.end())
        return;
    (*it)->m_view = nullptr;
    m_gestureRecognizers.erase(it);
}

void View::touchesBegan(const Touches& touches)
{
    // Unhandled touches pass up the superview chain until some view overrides the method.
    if (m_superview)
        m_superview->touchesBegan(touches);
}

void View::touchesMoved(const Touches& touches)
{
    if (m_superview)
        m_superview->touchesMoved(touches);
}

void View::touchesEnded(const Touches& touches)
{
    if (m_superview)
        m_superview->touchesEnded(touches);
}

void View::touchesCancelled(const Touches& touches)
{
    if (m_superview)
        m_superview->touchesCancelled(touches);
}

bool View::becomeFirstResponder()
{
    Window* window = this->window();
    if (!canBecomeFirstResponder() || !window)
        return false;
    View* current = window->firstResponder();
    if (current == this)
        return true;
    // The current first responder is asked to resign first; if it refuses, this view does not
    // become first responder. The window holds it only weakly.
    if (current && !current->resignFirstResponder())
        return false;
    window->m_firstResponder = weak_from_this();
    return true;
}

bool View::resignFirstResponder()
{
    Window* window = this->window();
    // Resigning always succeeds; the window's responder is cleared only when it is this view.
    if (window && window->firstResponder() == this)
        window->m_firstResponder.reset();
    return true;
}

bool View::isFirstResponder() const
{
    Window* window = this->window();
    return window && window->firstResponder() == this;
}

}
