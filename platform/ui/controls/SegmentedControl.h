#pragma once
#include "platform/graphics/Font.h"
#include "platform/ui/controls/Control.h"

#include <string>
#include <vector>

namespace ui {

// A row of titled segments of which at most one is selected; a tap selects the segment under the finger.
class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;
    explicit SegmentedControl(std::vector<std::string> titles = {});

    size_t numberOfSegments() const { return m_titles.size(); }
    void insertSegment(std::string title, size_t index);
    void removeAllSegments();
    std::string titleForSegment(size_t index) const;
    void setTitle(std::string title, size_t index);
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);

    // The segment's rectangle in bounds coordinates (segments share the width equally).
    Rect segmentRect(size_t index) const;
    Size intrinsicContentSize() const override;
    void draw(BitmapContext& context, const Rect& rect) override;

protected:
    void endTracking(const Touch& touch) override;

private:
    std::vector<std::string> m_titles;
    int m_selected = noSegment;
    Font m_font = Font::systemFont(13);
};

}
