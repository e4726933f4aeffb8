/*
 * A view holding one image view that always fills its bounds; the picture is scaled to fill it and
 * clipped at the cell's edges.
 */
#include "src/Classes/TurboPreview/ZTTimelineThumbsCell.h"

ZTTimelineThumbsCell::ZTTimelineThumbsCell(const Rect& frame)
    : View(frame), m_imageView(std::make_shared<ui::ImageView>())
{
    setClipsToBounds(true);
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_imageView->setAutoresizingMask(0);
    m_imageView->setClipsToBounds(true);
    addSubview(m_imageView);
}

void ZTTimelineThumbsCell::layoutSubviews()
{
    View::layoutSubviews();
    m_imageView->setFrame(bounds());
}
