#pragma once
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <string>

namespace ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };

// One row of a table: a content view that callers fill, with a title, a detail text and a picture by style.
class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    View& contentView() { return *m_contentView; }
    // Made and put into the content view on first use, so an unused cell's content view stays empty.
    Label& textLabel();
    Label& detailTextLabel();
    ImageView& imageView();
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    // A disclosure indicator or a checkmark is drawn at the right, beside the content view, which gives it room.
    void setAccessoryType(TableViewCellAccessoryType type);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    // How far the content moves right while the table edits (set by the table).
    double indentation() const { return m_indentation; }
    void setIndentation(double indentation);

    // The title takes the width that the detail text and any control placed in the row (a subview of the cell
    // or of its content view) leave it.
    void layoutSubviews() override;
    void draw(BitmapContext& context, const Rect& rect) override;

private:
    void layoutSideBySide(double left, double right, double height);
    double controlsLeftEdge(double left) const;

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    bool m_selected = false;
    double m_indentation = 0;
};

}
