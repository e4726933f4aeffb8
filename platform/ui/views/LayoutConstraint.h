#pragma once
#include <memory>
#include <vector>

namespace ui {

class View;

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY
};

// One equation of the layout: first.attribute = second.attribute * multiplier + constant (or, without a second
// item, = constant). Active constraints live on the nearest common ancestor of their items and are solved when
// that view lays out its subviews.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static std::shared_ptr<LayoutConstraint> make(View& first, LayoutAttribute firstAttribute, View* second,
                                                  LayoutAttribute secondAttribute, double multiplier = 1,
                                                  double constant = 0);
    // first.attribute = second.attribute + constant
    static std::shared_ptr<LayoutConstraint> equal(View& first, LayoutAttribute attribute, View& second,
                                                   LayoutAttribute secondAttribute, double constant = 0);
    // first.attribute = constant (widths and heights)
    static std::shared_ptr<LayoutConstraint> fixed(View& first, LayoutAttribute attribute, double constant);

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    View* firstItem() const { return m_first.lock().get(); }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    View* secondItem() const { return m_second.lock().get(); }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    // Changing the constant lays the holding view out again.
    void setConstant(double constant);
    bool isActive() const { return m_holder != nullptr; }
    void setActive(bool active);

private:
    friend class View;
    void invalidateLayout();
    std::weak_ptr<View> m_first;
    LayoutAttribute m_firstAttribute = LayoutAttribute::NotAnAttribute;
    std::weak_ptr<View> m_second;
    LayoutAttribute m_secondAttribute = LayoutAttribute::NotAnAttribute;
    double m_multiplier = 1;
    double m_constant = 0;
    View* m_holder = nullptr;   // the view whose constraint list holds this one
};

}
