#pragma once

namespace ui {

class View;

// Places a view's subviews from the equality constraints that name them: those held by the view and those each
// subview placed by constraints holds itself (its own width and height). A position without a size takes the
// subview's own size (its content's, else its current one).
class ConstraintSolver {
public:
    explicit ConstraintSolver(View& view) : m_view(view) {}

    void solve();

private:
    View& m_view;
};

}
