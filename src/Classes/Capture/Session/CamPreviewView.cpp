/*
 * Lays out as the base view does, then stretches the preview layer, when set, over the bounds.
 */
#include "src/Classes/Capture/Session/CamPreviewView.h"

void CamPreviewView::layoutSubviews()
{
    ui::ImageView::layoutSubviews();
    if (m_sl)
        m_sl->setFrame(bounds());
}
