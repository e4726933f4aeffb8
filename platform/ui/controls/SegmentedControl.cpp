/*
 * Keeps segment titles and one selected index, splits the bounds into segments of equal width, and
 * draws them inside a rounded outline in the tint colour. A touch changes the selection in
 * endTracking, when the finger lifts over a different segment, and only that path sends
 * ValueChanged; setSelectedSegmentIndex changes the selection without sending it. The constructor
 * sizes the frame to fit the titles it is given.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/TextMetrics.h"

#include <algorithm>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : m_titles(std::move(titles))
{
    // Sized so that the widest title fits in every segment: two titles 40 and 60 wide give (60 +
    // 16) * 2 = 152 by 32.
    Size size = intrinsicContentSize();
    setFrame({0, 0, size.width, size.height});
}

void SegmentedControl::insertSegment(std::string title, size_t index)
{
    // An index past the end appends the segment.
    index = std::min(index, m_titles.size());
    m_titles.insert(m_titles.begin() + long(index), std::move(title));
    // The selection follows its segment: with segment 1 selected, inserting at 0 or at 1 moves the
    // selection to 2.
    if (m_selected >= int(index))
        ++m_selected;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    m_titles.clear();
    m_selected = noSegment;
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegment(size_t index) const
{
    return index < m_titles.size() ? m_titles[index] : std::string{};
}

void SegmentedControl::setTitle(std::string title, size_t index)
{
    // An index out of range changes nothing, but a redraw is still requested.
    if (index < m_titles.size())
        m_titles[index] = std::move(title);
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // Any index outside the titles, -1 included, means no selection.
    m_selected = index >= 0 && size_t(index) < m_titles.size() ? index : noSegment;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(size_t index) const
{
    Rect b = bounds();
    // Four segments in a width of 200 are 50 wide each, and segment 2 starts at x + 100; with no
    // titles every rectangle has zero width.
    double width = m_titles.empty() ? 0 : b.width() / double(m_titles.size());
    return {b.x() + width * double(index), b.y(), width, b.height()};
}

Size SegmentedControl::intrinsicContentSize() const
{
    double widest = 0;
    for (const auto& title : m_titles)
        widest = std::max(widest, measureText(title, m_font).width + 16);
    return {widest * double(m_titles.size()), 32};
}

void SegmentedControl::endTracking(const Touch& touch)
{
    Point p = touch.locationInView(this);
    // The first segment that contains the lift point wins; a lift outside every segment leaves the
    // selection as it was.
    for (size_t i = 0; i < m_titles.size(); ++i)
        if (segmentRect(i).contains(p)) {
            // Tapping the segment that is already selected sends nothing.
            if (int(i) != m_selected) {
                m_selected = int(i);
                setNeedsDisplay();
                sendActionsForControlEvents(ControlEvent::ValueChanged);
            }
            return;
        }
}

}

namespace ui {

void SegmentedControl::draw(BitmapContext& context, const Rect&)
{
    Rect b = bounds().insetBy(0.5, 0.5);
    Color tint = tintColor();
    context.saveState();
    // Segments that cannot be chosen now show faded.
    if (!isEnabled())
        context.setAlpha(disabledAlpha);
    context.setStrokeColor(tint);
    context.setLineWidth(1);
    context.beginPath();
    context.addRoundedRect(b, 4);
    context.strokePath();
    for (size_t i = 0; i < m_titles.size(); ++i) {
        Rect segment = segmentRect(i);
        bool selected = int(i) == m_selected;
        if (selected) {
            context.saveState();
            context.beginPath();
            context.addRoundedRect(b, 4);
            // The fill is clipped to the rounded outline so that the end segments keep their
            // rounded corners.
            context.clip();
            context.setFillColor(tint);
            context.fillRect(segment);
            context.restoreState();
        }
        // Dividers go on each segment's left edge; the first segment is skipped because the
        // outline already closes it.
        if (i > 0) {
            context.beginPath();
            context.moveTo({segment.x(), b.y()});
            context.lineTo({segment.x(), b.maxY()});
            context.strokePath();
        }
        double height = m_font.lineHeight();
        // The title is centred vertically by its line height, white on the tinted fill and in the
        // tint colour elsewhere.
        context.drawText(m_titles[i], {segment.x(), segment.midY() - height / 2, segment.width(), height}, m_font,
                         selected ? Color::white(1) : tint, TextAlignment::Center);
    }
    context.restoreState();
}

}
