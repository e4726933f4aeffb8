#pragma once
#include "platform/ui/views/View.h"

// The rule-of-thirds grid over the preview, with L-shaped marks at its corners. It keeps the aspect size it
// was given, but always divides its whole bounds in thirds.
class CameraGridView : public ui::View {
public:
    CameraGridView(const Rect& frame, Size aspectRatio);

    Size aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(Size aspectRatio);

    void draw(BitmapContext& context, const Rect& rect) override;
    void drawCornerMarkersInContext(BitmapContext& context, const Rect& rect);

private:
    Size m_aspectRatio;
};
