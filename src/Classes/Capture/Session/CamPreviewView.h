#pragma once
#include "platform/ui/views/ImageView.h"

#include <memory>

// The capture screen's preview image view: it keeps the camera's preview layer (`sl`) sized to its bounds, so
// that the preview's aspect is set by sizing this view.
class CamPreviewView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;

    const std::shared_ptr<ui::Layer>& sl() const { return m_sl; }
    void setSl(std::shared_ptr<ui::Layer> layer) { m_sl = std::move(layer); }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Layer> m_sl;
};
