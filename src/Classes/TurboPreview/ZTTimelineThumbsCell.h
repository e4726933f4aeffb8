#pragma once
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>

// One picture of the Turbo preview's strip of eight thumbnails; the picture fills the cell, cropped.
class ZTTimelineThumbsCell : public ui::View {
public:
    static constexpr const char* reuseIdentifier = "thumbsTable";

    explicit ZTTimelineThumbsCell(const Rect& frame = {});

    ui::ImageView& imageView() { return *m_imageView; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> m_imageView;
};
