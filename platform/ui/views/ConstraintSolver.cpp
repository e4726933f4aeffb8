/*
 * Solves equality constraints for a view's constraint-placed subviews by repeated substitution,
 * not by a general linear solver. Each such subview gets a Placement of two Axis records whose
 * edges, centre and size all start unknown. valueOf reads a value from these unknowns, or from
 * another view's current rect in the solving view's coordinates. assign stores a derived value and
 * lets the axis fill in what follows from it. Passes repeat until one assigns nothing; then an
 * axis holding exactly one value takes the view's own size, and passes resume. Each solved axis
 * then overrides the view's untransformed frame, and only changed views are written back.
 */
#include "platform/ui/views/ConstraintSolver.h"

#include "platform/ui/views/View.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ui {

namespace {

// One axis of a view being placed: any two of its edges, centre and size fix the rest.
struct Axis {
    std::optional<double> min, max, centre, size;

    bool complete() const { return min && max && centre && size; }
    // Counts the values set; the fallback sizing looks for axes with exactly one.
    int known() const { return int(bool(min)) + int(bool(max)) + int(bool(centre)) + int(bool(size)); }

    // Any two known values fix the rest, e.g. min 10 and centre 30 give size 40 and max 50. With
    // more than two known, the first matching pair overwrites the others, so conflicting values
    // are not reconciled. With fewer than two known, nothing changes.
    void settle()
    {
        for (int pass = 0; pass < 2 && !complete(); ++pass) {
            if (min && size) {
                max = *min + *size;
                centre = *min + *size / 2;
            } else if (max && size) {
                min = *max - *size;
                centre = *max - *size / 2;
            } else if (centre && size) {
                min = *centre - *size / 2;
                max = *centre + *size / 2;
            } else if (min && max) {
                size = *max - *min;
                centre = (*min + *max) / 2;
            } else if (min && centre) {
                size = 2 * (*centre - *min);
                max = *min + *size;
            } else if (max && centre) {
                size = 2 * (*max - *centre);
                min = *max - *size;
            }
        }
    }
};

struct Placement {
    Axis x, y;
};

bool horizontal(LayoutAttribute a)
{
    return a == LayoutAttribute::Left || a == LayoutAttribute::Right || a == LayoutAttribute::Leading
        || a == LayoutAttribute::Trailing || a == LayoutAttribute::Width || a == LayoutAttribute::CenterX;
}

// Returns a reference so one call both reads and writes the value. Leading and Trailing map like
// Left and Right, and every other attribute, Width and Height among them, maps to size.
std::optional<double>& slot(Placement& p, LayoutAttribute a)
{
    Axis& axis = horizontal(a) ? p.x : p.y;
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Top: return axis.min;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Bottom: return axis.max;
    case LayoutAttribute::CenterX:
    case LayoutAttribute::CenterY: return axis.centre;
    default: return axis.size;
    }
}

// A fully known Placement, used for views that are not being solved.
Placement placementOf(const Rect& r)
{
    Placement p;
    p.x = {r.minX(), r.maxX(), r.midX(), r.width()};
    p.y = {r.minY(), r.maxY(), r.midY(), r.height()};
    return p;
}

}

void ConstraintSolver::solve()
{
    View* const self = &m_view;
    // Subviews placed by constraints, and every constraint that may name them: those held here and those each
    // such subview holds itself (its own width and height).
    std::vector<View*> placed;
    for (auto& subview : m_view.subviews())
        if (!subview->translatesAutoresizingMaskIntoConstraints())
            placed.push_back(subview.get());
    // Nothing here is placed by constraints, so nothing is solved.
    if (placed.empty())
        return;
    std::vector<LayoutConstraint*> constraints;
    for (auto& c : m_view.constraints())
        constraints.push_back(c.get());
    for (View* view : placed)
        for (auto& c : view->constraints())
            constraints.push_back(c.get());

    std::map<const View*, Placement> unknown;
    for (View* view : placed)
        unknown[view] = {};
    // NotAnAttribute reads as 0, so a constraint without a second item fixes the first to its
    // constant. A solved subview yields its unknown, possibly still empty.
    auto valueOf = [&](View* item, LayoutAttribute a) -> std::optional<double> {
        if (a == LayoutAttribute::NotAnAttribute)
            return 0.0;
        if (!item)
            return std::nullopt;
        if (auto it = unknown.find(item); it != unknown.end())
            return slot(it->second, a);
        Rect rect = item == self ? self->bounds() : item->convertRectTo(item->bounds(), self);
        Placement known = placementOf(rect);
        return slot(known, a);
    };
    auto assign = [&](View* item, LayoutAttribute a, double value) {
        Placement& p = unknown[item];
        slot(p, a) = value;
        (horizontal(a) ? p.x : p.y).settle();
    };

    bool progress = true;
    while (progress) {
        progress = false;
        // Each constraint reads first = multiplier × second + constant and is solved for whichever
        // side is still unknown. With multiplier 2 and constant 10, a second of 50 gives a first
        // of 110, and a first of 110 gives a second of 50. Constraints with both sides known are
        // not checked.
        for (LayoutConstraint* c : constraints) {
            View* first = c->firstItem();
            View* second = c->secondItem();
            // A constraint that names a second attribute but has no second item cannot be
            // evaluated.
            if (!first || (c->secondAttribute() != LayoutAttribute::NotAnAttribute && !second))
                continue;
            auto v1 = valueOf(first, c->firstAttribute());
            auto v2 = valueOf(second, c->secondAttribute());
            if (!v1 && v2 && unknown.count(first)) {
                assign(first, c->firstAttribute(), c->multiplier() * *v2 + c->constant());
                progress = true;
            } else if (v1 && !v2 && second && unknown.count(second) && c->multiplier() != 0) {
                assign(second, c->secondAttribute(), (*v1 - c->constant()) / c->multiplier());
                progress = true;
            }
        }
        // Any assignment may unlock other constraints, so equations are retried before falling
        // back to sizes.
        if (progress)
            continue;
        // Nothing more follows from the equations: an axis with a position but no size takes the view's own
        // size (its content's, else its current one), and solving goes on.
        for (auto& [view, p] : unknown)
            for (bool isX : {true, false}) {
                Axis& axis = isX ? p.x : p.y;
                // Sized axes and axes with no value at all are skipped; each fallback sets one
                // more value, so the loop ends.
                if (axis.size || axis.known() != 1)
                    continue;
                Size intrinsic = view->intrinsicContentSize();
                double own = isX ? intrinsic.width : intrinsic.height;
                // A negative intrinsic size, such as an image view's -1 with no picture, falls
                // back to the current bounds size.
                axis.size = own >= 0 ? own : (isX ? view->bounds().width() : view->bounds().height());
                axis.settle();
                progress = true;
            }
    }

    for (View* view : placed) {
        const Placement& p = unknown[view];
        // Constraints place the view as it stands before its transform: a turned view keeps its own size and
        // turns about the centre they give it.
        const Size size = view->bounds().size;
        // Rebuilt from centre and bounds so a transformed view is placed by its untransformed box.
        const Rect untransformed{view->center().x - size.width / 2, view->center().y - size.height / 2, size.width,
                                 size.height};
        Rect frame = untransformed;
        // Size is applied first because a centre or max position needs the length to find the
        // origin, e.g. centre 100 and length 40 give origin 80. An axis with no values keeps the
        // current frame.
        auto apply = [](const Axis& axis, double& origin, double& length) {
            if (axis.size)
                length = *axis.size;
            if (axis.min)
                origin = *axis.min;
            else if (axis.centre)
                origin = *axis.centre - length / 2;
            else if (axis.max)
                origin = *axis.max - length;
        };
        apply(p.x, frame.origin.x, frame.size.width);
        apply(p.y, frame.origin.y, frame.size.height);
        // Views whose frame is unchanged are left untouched.
        if (frame == untransformed)
            continue;
        // Centre and bounds size are set, not the frame, so any transform stays as it is.
        view->setCenter(frame.center());
        view->setBounds({view->bounds().origin, frame.size});
    }
}

}
