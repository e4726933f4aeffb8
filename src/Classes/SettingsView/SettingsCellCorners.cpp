/*
 * Rounds a settings cell by masking its layer with a rounded-rectangle path. roundedCornersOfRow
 * chooses the corners from the row's position, so consecutive cells form one card.
 */
#include "src/Classes/SettingsView/SettingsCellCorners.h"

#include "platform/ui/views/ShapeLayer.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"

namespace {

constexpr double cornerRadius = 10;

}

unsigned SettingsCellCorners::roundedCornersOfRow(int row, int rowCount)
{
    // For rowCount 3, row 0 gets the top corners, row 2 gets the bottom corners, and row 1 gets 0,
    // which gives a square mask.
    const bool first = row == 0, last = row == rowCount - 1;
    if (first && last)
        return ui::RectCorner::AllCorners;
    if (first)
        return ui::RectCorner::TopLeft | ui::RectCorner::TopRight;
    if (last)
        return ui::RectCorner::BottomLeft | ui::RectCorner::BottomRight;
    return 0;
}

void SettingsCellCorners::setRoundedCorners(unsigned corners, ui::TableViewCell& cell, double width)
{
    const Rect outline{0, 0, width, cell.bounds().height()};
    auto mask = ui::ShapeLayer::create();
    mask->setFrame(cell.bounds());
    mask->setPath(ui::BezierPath::bezierPathWithRoundedRect(outline, corners, {cornerRadius, cornerRadius}));
    cell.layer().setMask(std::move(mask));
}
