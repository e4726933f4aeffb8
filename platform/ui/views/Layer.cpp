/*
 * Implements layer geometry, the sublayer tree and keyed animations. The frame is not stored: it
 * is the bounds' size centred on zero, passed through the transform and moved to the position, and
 * setFrame inverts that. Sublayers are owned through shared pointers, and each holds a raw pointer
 * back to its superlayer, which insertion and removal keep in step. Animations are kept in a map
 * by key with their start time on the main run loop's clock. Finite animations also get a timer
 * that ends them, and presentationValue reads the map to give the drawn value.
 */
#include "platform/ui/views/Layer.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/app/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui {

Layer::~Layer()
{
    // Pending end timers are cancelled so none fires for this layer.
    for (auto& [key, running] : m_animations)
        if (running.endTimer)
            dispatch::RunLoop::main().cancel(running.endTimer);
    // Sublayers may outlive this layer through other owners, so their back-pointers are cleared.
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
}

void Layer::setBounds(const Rect& bounds) { m_bounds = bounds; }
void Layer::setPosition(Point position) { m_position = position; }
void Layer::setTransform(const AffineTransform& transform) { m_transform = transform; }

Rect Layer::frame() const
{
    Rect local{-m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height()};
    // Example: bounds 100×50, identity transform, position (200, 100) give the frame (150, 75,
    // 100, 50).
    return m_transform.apply(local).offsetBy(m_position.x, m_position.y);
}

void Layer::setFrame(const Rect& frame)
{
    m_position = frame.center();
    if (m_transform.isIdentity()) {
        m_bounds.size = frame.size;
        return;
    }
    // With a transform, the bounds whose transformed box has the frame's size (exact for turns by quarter
    // turns and for scales; other transforms keep their size).
    double a = std::abs(m_transform.a), b = std::abs(m_transform.b);
    double c = std::abs(m_transform.c), d = std::abs(m_transform.d);
    // A scale by 2 gives det 4, so a 200×100 frame needs 100×50 bounds. A quarter turn gives det
    // -1, which swaps width and height.
    double det = a * d - b * c;
    // A singular transform leaves the size as it was.
    if (std::abs(det) < 1e-12)
        return;
    m_bounds.size = {(d * frame.width() - c * frame.height()) / det, (a * frame.height() - b * frame.width()) / det};
}

Image Layer::currentContents() const
{
    if (m_contentsProvider)
        return m_contentsProvider();
    return m_contents;
}

double Layer::contentsScale() const
{
    if (m_contentsScale)
        return *m_contentsScale;
    // A free layer, with no view, uses 1.
    return m_view ? Screen::main().scale() : 1;
}

void Layer::addCoverageToContext(BitmapContext& context) const
{
    // The radius is capped at half the shorter side, e.g. 8 on a 20×10 layer becomes 5.
    const double radius = std::min(m_cornerRadius, std::min(m_bounds.width(), m_bounds.height()) / 2);
    if (radius > 0)
        context.addRoundedRect(m_bounds, radius);
    else
        context.addRect(m_bounds);
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), m_sublayers.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index)
{
    if (!layer || layer.get() == this)
        return;
    // Holds the layer while it is erased from a list that may be its only owner.
    std::shared_ptr<Layer> keep = layer;
    if (layer->m_superlayer == this) {
        auto it = std::find(m_sublayers.begin(), m_sublayers.end(), layer);
        size_t old = size_t(it - m_sublayers.begin());
        m_sublayers.erase(it);
        // Erasing from the same list shifts later entries down. Moving A in [A, B, C] to index 3
        // leaves [B, C], and index 2 puts A at the end.
        if (old < index)
            --index;
    } else {
        layer->removeFromSuperlayer();
    }
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + long(index), keep);
    keep->m_superlayer = this;
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer& sibling)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == &sibling; });
    // With an unknown sibling, the layer goes to the back.
    size_t index = it == m_sublayers.end() ? 0 : size_t(it - m_sublayers.begin());
    insertSublayer(std::move(layer), index);
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer& sibling)
{
    auto it = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == &sibling; });
    // With an unknown sibling, the layer goes to the front.
    size_t index = it == m_sublayers.end() ? m_sublayers.size() : size_t(it - m_sublayers.begin()) + 1;
    insertSublayer(std::move(layer), index);
}

void Layer::removeFromSuperlayer()
{
    if (!m_superlayer)
        return;
    auto& list = m_superlayer->m_sublayers;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& l) { return l.get() == this; });
    m_superlayer = nullptr;
    if (it != list.end()) {
        // The back-pointer is cleared while the entry still holds the layer.
        auto keep = *it;   // this layer may be released with its entry
        list.erase(it);
    }
}

void Layer::addAnimation(BasicAnimation animation, const std::string& key)
{
    // A replaced animation reports false before its successor is stored.
    if (m_animations.count(key))
        endAnimation(key, false);
    auto& loop = dispatch::RunLoop::main();
    Running running{std::move(animation), loop.now(), 0};
    double total = running.animation.totalDuration();
    if (std::isfinite(total)) {
        std::weak_ptr<Layer> weak = weak_from_this();
        // A weak pointer keeps the timer from holding the layer alive. An infinite total gets no
        // timer and runs until removed.
        running.endTimer = loop.scheduleAt(running.beginTime + total, [weak, key] {
            if (auto layer = weak.lock()) {
                auto it = layer->m_animations.find(key);
                if (it != layer->m_animations.end()) {
                    // Zeroed so endAnimation does not cancel the timer that is running now.
                    it->second.endTimer = 0;
                    layer->endAnimation(key, true);
                }
            }
        });
    }
    m_animations[key] = std::move(running);
}

void Layer::endAnimation(const std::string& key, bool finished)
{
    auto it = m_animations.find(key);
    if (it == m_animations.end())
        return;
    if (it->second.endTimer)
        dispatch::RunLoop::main().cancel(it->second.endTimer);
    // The callback is moved out and the entry erased before the call, so a callback that adds an
    // animation under the same key finds the map already updated.
    auto didStop = std::move(it->second.animation.didStop);
    m_animations.erase(it);
    if (didStop)
        didStop(finished);
}

void Layer::removeAnimation(const std::string& key) { endAnimation(key, false); }

void Layer::removeAllAnimations()
{
    // Iterates a copy of the keys because endAnimation erases entries and callbacks may change the
    // map.
    for (const auto& key : animationKeys())
        endAnimation(key, false);
}

const BasicAnimation* Layer::animationForKey(const std::string& key) const
{
    auto it = m_animations.find(key);
    return it == m_animations.end() ? nullptr : &it->second.animation;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, running] : m_animations)
        keys.push_back(key);
    return keys;
}

double Layer::presentationValue(const std::string& keyPath, double modelValue) const
{
    double now = dispatch::RunLoop::main().now();
    // The map is ordered by key, so the first key with a matching key path wins.
    for (const auto& [key, running] : m_animations)
        if (running.animation.keyPath == keyPath)
            return running.animation.valueAt(now - running.beginTime);
    return modelValue;
}

}
