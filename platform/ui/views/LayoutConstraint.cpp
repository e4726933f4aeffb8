/*
 * Builds constraints that hold their items weakly, and attaches them to or detaches them from the
 * view that will solve them. Activation finds the nearest view that holds both items and hands
 * that view a shared pointer, so a constraint must be owned by a shared_ptr, as every factory here
 * makes it. Whether a constraint is active is read from m_holder. A change of constant marks the
 * holder and both items' superviews for layout.
 */
#include "platform/ui/views/LayoutConstraint.h"

#include "platform/ui/views/View.h"

namespace ui {

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(View& first, LayoutAttribute firstAttribute, View* second,
                                                         LayoutAttribute secondAttribute, double multiplier,
                                                         double constant)
{
    auto constraint = std::make_shared<LayoutConstraint>();
    constraint->m_first = first.weak_from_this();
    constraint->m_firstAttribute = firstAttribute;
    if (second)
        constraint->m_second = second->weak_from_this();
    // Without a second item, the second attribute is forced to NotAnAttribute whatever the caller
    // passed, so a one-item constraint never names one.
    constraint->m_secondAttribute = second ? secondAttribute : LayoutAttribute::NotAnAttribute;
    constraint->m_multiplier = multiplier;
    constraint->m_constant = constant;
    return constraint;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::equal(View& first, LayoutAttribute attribute, View& second,
                                                          LayoutAttribute secondAttribute, double constant)
{
    return make(first, attribute, &second, secondAttribute, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::fixed(View& first, LayoutAttribute attribute, double constant)
{
    return make(first, attribute, nullptr, LayoutAttribute::NotAnAttribute, 1, constant);
}

// The nearest view that holds both items (an item itself when it holds the other, or when there is one).
static View* commonAncestor(View* a, View* b)
{
    // A constraint with one item is held by that item itself.
    if (!b)
        return a;
    // Walks up from a, starting with a itself; the first view that contains b is the nearest
    // common one. Views in separate trees give nullptr.
    for (View* v = a; v; v = v->superview())
        if (b->isDescendantOf(*v))
            return v;
    return nullptr;
}

void LayoutConstraint::setActive(bool active)
{
    // A call with the state the constraint already has does nothing, so activate and deactivate
    // may be given constraints already in that state.
    if (active == isActive())
        return;
    if (!active) {
        m_holder->removeConstraint(*this);
        return;
    }
    // With no common ancestor nothing is added and the constraint stays inactive.
    if (View* holder = commonAncestor(firstItem(), secondItem()))
        holder->addConstraint(shared_from_this());
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        constraint->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (auto& constraint : constraints)
        constraint->setActive(false);
}

void LayoutConstraint::setConstant(double constant)
{
    m_constant = constant;
    invalidateLayout();
}

// Each item is placed by its superview: both lay out again.
void LayoutConstraint::invalidateLayout()
{
    if (m_holder)
        m_holder->setNeedsLayout();
    // The superviews are marked too, since the holder can be a higher ancestor than the view that
    // places an item.
    for (View* item : {firstItem(), secondItem()})
        if (item && item->superview())
            item->superview()->setNeedsLayout();
}

}
