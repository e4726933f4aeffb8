/*
 * A table row cell in which a content view, shifted right by the indentation, holds an image and
 * two labels arranged according to the cell's style.
 */
#include "platform/ui/TableViewCell.h"
#include "platform/ui/SystemColors.h"

namespace ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : m_style(style)
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_contentView(std::make_shared<View>())
    , m_textLabel(std::make_shared<Label>())
    , m_detailTextLabel(std::make_shared<Label>())
    , m_imageView(std::make_shared<ImageView>())
{
    setBackgroundColor(Color::white(1));
    addSubview(m_contentView);
    m_contentView->addSubview(m_imageView);
    m_contentView->addSubview(m_textLabel);
    m_contentView->addSubview(m_detailTextLabel);
    // The Subtitle style's detail line sits under the title at 12 points; other styles use 17.
    m_detailTextLabel->setFont(Font::systemFont(style == TableViewCellStyle::Subtitle ? 12 : 17));
    m_detailTextLabel->setTextColor(grayColor());
}

void TableViewCell::setIndentation(double indentation)
{
    m_indentation = indentation;
    setNeedsLayout();
}

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    Rect b = bounds();
    m_contentView->setFrame({m_indentation, 0, b.width() - m_indentation, b.height()});
    Rect content = m_contentView->bounds();
    double x = 15;
    if (m_imageView->image()) {
        // The image is a square 8 points shorter than the content. In a 44-high cell it is 36
        // across, and the text starts at 15 + 36 + 10 = 61.
        double side = content.height() - 8;
        m_imageView->setFrame({x, 4, side, side});
        x += side + 10;
    } else {
        m_imageView->setFrame({});
    }
    double width = content.width() - x - 15;
    // Subtitle splits the height 55 to 45. Default gives the title everything and hides the
    // detail. Any other style splits the width in half, with the detail right-aligned.
    if (m_style == TableViewCellStyle::Subtitle) {
        m_textLabel->setFrame({x, 4, width, content.height() * 0.55 - 4});
        m_detailTextLabel->setFrame({x, content.height() * 0.55, width, content.height() * 0.45 - 4});
    } else if (m_style == TableViewCellStyle::Default) {
        m_textLabel->setFrame({x, 0, width, content.height()});
        m_detailTextLabel->setFrame({});
    } else {
        m_textLabel->setFrame({x, 0, width / 2, content.height()});
        m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        m_detailTextLabel->setFrame({x + width / 2, 0, width / 2, content.height()});
    }
}

}
