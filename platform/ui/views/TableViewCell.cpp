/*
 * Builds the views of one table row. The constructor adds a single content view, and the title,
 * the detail and the picture are made inside it only on first access, each asking for a new
 * layout. layoutSubviews narrows the content view by the indentation and, when a disclosure
 * indicator or checkmark is shown, by the accessory strip, then places the picture and labels by
 * style. Value1 rows hand the labels to layoutSideBySide, whose right edge comes from
 * controlsLeftEdge. draw strokes only the accessory glyph, into the strip that layout left free.
 */
#include "platform/ui/views/TableViewCell.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// The room at the right of the content view that a drawn accessory takes.
constexpr double accessoryWidth = 30;

// DetailDisclosureButton and None draw nothing, so they take no room in the layout either.
bool drawsAccessory(TableViewCellAccessoryType type)
{
    return type == TableViewCellAccessoryType::DisclosureIndicator || type == TableViewCellAccessoryType::Checkmark;
}

}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)), m_contentView(std::make_shared<View>())
{
    setBackgroundColor(Color::white(1));
    addSubview(m_contentView);
}

Label& TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return *m_textLabel;
}

Label& TableViewCell::detailTextLabel()
{
    if (!m_detailTextLabel) {
        m_detailTextLabel = std::make_shared<Label>();
        // Subtitle puts the detail under the title in a smaller 12-point font; every other style
        // uses 17.
        m_detailTextLabel->setFont(Font::systemFont(m_style == TableViewCellStyle::Subtitle ? 12 : 17));
        m_detailTextLabel->setTextColor(grayColor());
        if (m_style == TableViewCellStyle::Value1 || m_style == TableViewCellStyle::Value2)
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return *m_detailTextLabel;
}

ImageView& TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return *m_imageView;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::draw(BitmapContext& context, const Rect&)
{
    if (!drawsAccessory(m_accessoryType))
        return;
    // The glyph starts 8 points into the 30-point strip; for example, a 320-wide cell gives x =
    // 298.
    const double x = bounds().width() - accessoryWidth + 8;
    const double middle = bounds().height() / 2;
    context.saveState();
    context.setLineWidth(2);
    context.setLineCap(LineCap::Round);
    context.setLineJoin(LineJoin::Round);
    context.beginPath();
    if (m_accessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
        context.setStrokeColor(Color::rgba(0.77, 0.77, 0.78, 1));
        context.moveTo({x + 2, middle - 6});
        context.lineTo({x + 8, middle});
        context.lineTo({x + 2, middle + 6});
    } else {
        context.setStrokeColor(tintColor());
        context.moveTo({x - 2, middle});
        context.lineTo({x + 3, middle + 5});
        context.lineTo({x + 12, middle - 6});
    }
    context.strokePath();
    context.restoreState();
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
    const double accessory = drawsAccessory(m_accessoryType) ? accessoryWidth : 0;
    // Example: a 320-wide cell with indentation 38 and a checkmark gets a content view at x = 38
    // that is 320 - 38 - 30 = 252 wide.
    m_contentView->setFrame({m_indentation, 0, b.width() - m_indentation - accessory, b.height()});
    Rect content = m_contentView->bounds();
    double x = 15;
    // An image view that exists but holds no image takes no room, so the labels still start at 15.
    if (m_imageView && !m_imageView->image().isNull()) {
        // The picture is square, inset 4 points top and bottom; a 44-high row gives a 36-point
        // side, and the labels then start at 15 + 36 + 10 = 61.
        double side = content.height() - 8;
        m_imageView->setFrame({x, 4, side, side});
        x += side + 10;
    }
    // This keeps a 15-point margin after the labels, matching the one before them.
    double width = content.width() - x - 15;
    bool subtitle = m_style == TableViewCellStyle::Subtitle;
    if (m_style == TableViewCellStyle::Value1) {
        // The right edge is the nearer of the label area's end and the first control placed in the
        // row, so a control added to the cell narrows the labels instead of lying under them.
        layoutSideBySide(x, std::min(x + width, controlsLeftEdge(x)), content.height());
        return;
    }
    bool sideBySide = m_style == TableViewCellStyle::Value2;
    // Subtitle splits the height 55/45 between title and detail, Value2 gives each label half the
    // width, and Default gives the title the whole area.
    if (m_textLabel)
        m_textLabel->setFrame(subtitle         ? Rect{x, 4, width, content.height() * 0.55 - 4}
                                  : sideBySide ? Rect{x, 0, width / 2, content.height()}
                                               : Rect{x, 0, width, content.height()});
    // In Default style the detail gets an empty frame, so it shows nothing even after it has been
    // created.
    if (m_detailTextLabel)
        m_detailTextLabel->setFrame(subtitle ? Rect{x, content.height() * 0.55, width, content.height() * 0.45 - 4}
                                        : sideBySide ? Rect{x + width / 2, 0, width / 2, content.height()}
                                                     : Rect{});
}

// The detail keeps the width of its text at the right; the title has the rest.
void TableViewCell::layoutSideBySide(double left, double right, double height)
{
    constexpr double gap = 8;
    double detailWidth = 0;
    if (m_detailTextLabel && !m_detailTextLabel->text().empty())
        detailWidth = std::min(std::ceil(m_detailTextLabel->intrinsicContentSize().width), std::max(0.0, right - left));
    if (m_detailTextLabel)
        m_detailTextLabel->setFrame({right - detailWidth, 0, detailWidth, height});
    // The gap is kept only when a detail is shown; in the example above the title ends at 244 - 8
    // = 236, so it is 221 wide.
    const double titleRight = detailWidth > 0 ? right - detailWidth - gap : right;
    if (m_textLabel)
        m_textLabel->setFrame({left, 0, std::max(0.0, titleRight - left), height});
}

// The left edge, in the content view, of the leftmost control placed in the row to the right of `left`.
double TableViewCell::controlsLeftEdge(double left) const
{
    constexpr double gap = 8;
    // Stays infinite when no control lies to the right of `left`, so the caller's min keeps the
    // label area's own end.
    double edge = std::numeric_limits<double>::infinity();
    auto consider = [&](const View& view, double shift) {
        if (view.isHidden())
            return;
        const double x = view.frame().x() + shift;
        // Controls at or left of `left` do not bound the labels; for the others, 8 points are kept
        // free before the control.
        if (x > left)
            edge = std::min(edge, x - gap);
    };
    // Direct subviews of the cell are in cell coordinates; shifting them by -indentation puts them
    // in the content view's coordinates.
    for (const auto& view : subviews())
        if (view != m_contentView)
            consider(*view, -m_indentation);
    for (const auto& view : m_contentView->subviews())
        if (view != m_textLabel && view != m_detailTextLabel && view != m_imageView)
            consider(*view, 0);
    return edge;
}

}
