#pragma once
#include "platform/ui/views/ImageView.h"

// The icons of the promotion, of the maker's other applications and of the Support rows show with rounded corners
// and no border, in Settings as in More.
inline void roundIconCorners(ui::ImageView& icon)
{
    icon.layer().setCornerRadius(5);
    icon.layer().setMasksToBounds(true);
    icon.layer().setBorderWidth(0);
}
