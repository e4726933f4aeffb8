#pragma once
#include "platform/ui/views/View.h"

// The root view of the pickers: a plain container whose own empty area lets touches fall through to the views
// below it.
class UIElementsHolderView : public ui::View {
public:
    explicit UIElementsHolderView(const Rect& frame = {}) : ui::View(frame) {}

    bool passTouches() const { return m_passTouches; }
    void setPassTouches(bool pass) { m_passTouches = pass; }

    ui::View* hitTest(Point point) override;

private:
    bool m_passTouches = true;
};
