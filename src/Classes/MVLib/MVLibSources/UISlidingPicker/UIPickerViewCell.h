#pragma once
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

#include <memory>
#include <optional>

class UIPickerViewCell;

namespace ui {
class GestureRecognizer;
}

// What a cell's gestures become. Every event is a notice; a delegate that ignores one simply does nothing.
class UIPickerViewCellDelegate {
public:
    virtual ~UIPickerViewCellDelegate() = default;
    virtual void toggleSelectCell(UIPickerViewCell&) {}
    virtual void selectCell(UIPickerViewCell&) {}
    virtual void actionCell(UIPickerViewCell&) {}
    virtual void modeCell(UIPickerViewCell&) {}
    virtual void removeCell(UIPickerViewCell&) {}
    virtual void showMenu(UIPickerViewCell&) {}
};

// One thumbnail cell of the pickers: the thumbnail, a selection badge, a play picture for videos, a remove-button
// picture and an optional title strip, turning taps, double taps and long presses into events. The cell knows
// its item only by index path.
class UIPickerViewCell : public ui::View {
public:
    static constexpr int badgeTag = 9944;
    // Seconds within which a second tap counts as the second tap of a double tap (the single-precision 0.4).
    static constexpr double doubleTapInterval = double(0.4f);
    static constexpr double removeHitMargin = 1;
    static constexpr double playHitMargin = 10;
    enum class LastAction { None = 0, Toggle = 1, Action = 2, Remove = 3 };

    // An overlay's corner rectangle in a cell of `cellRect`: 0.6 of the cell's height with the picture's
    // proportions, inset 4 points (iPad) or 2 (phone) from the bottom-left (alignLeft) or bottom-right corner,
    // above a title strip of `titleHeight`.
    static Rect controlRectForCellRect(const Rect& cellRect, const Image& image, bool alignLeft, double titleHeight);

    static std::shared_ptr<UIPickerViewCell> create(const Rect& frame = {0, 0, 200, 100}, float titleHeight = 0,
                                                    float aspect = 0);

    ui::ImageView& imageView() const { return *m_imageView; }
    ui::ImageView& selectionImageView() const { return *m_selectionImageView; }
    ui::ImageView& playImageView() const { return *m_playImageView; }
    ui::View& contentView() const { return *m_contentView; }
    ui::ImageView& closeImageView() const { return *m_closeImageView; }
    // Null when the cell was made without a title strip.
    ui::Label* titleLabel() const { return m_titleLabel.get(); }

    void setDelegate(std::weak_ptr<UIPickerViewCellDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::optional<ui::IndexPath>& indexPath() const { return m_indexPath; }
    void setIndexPath(std::optional<ui::IndexPath> indexPath) { m_indexPath = indexPath; }
    bool showActionMenu() const { return m_showActionMenu; }
    void setShowActionMenu(bool show);
    bool selecting() const { return m_selecting; }
    void setSelecting(bool selecting) { m_selecting = selecting; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // The table row that holds the cell (not owned).
    ui::View* tableCell() const { return m_tableCell; }
    void setTableCell(ui::View* row) { m_tableCell = row; }

    void updateSelected();
    void updateControls();
    ui::View* hitTest(Point point) override;

    void performAction();
    void performMode();
    void performRemove();
    void selectItem();
    void toggleSelectItem();
    void showMenu();

private:
    UIPickerViewCell(const Rect& frame, float titleHeight, float aspect);
    void build(float titleHeight, float aspect);
    void onSingleTap(ui::GestureRecognizer& recognizer);
    void onLongTap(ui::GestureRecognizer& recognizer);
    // Where a tap counts as a tap on the remove button picture, in the thumbnail view.
    Rect removeTouchArea() const;
    template<typename Event>
    void tell(Event event);

    std::shared_ptr<ui::ImageView> m_imageView;
    std::shared_ptr<ui::ImageView> m_selectionImageView;
    std::shared_ptr<ui::ImageView> m_playImageView;
    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<ui::ImageView> m_closeImageView;
    std::shared_ptr<ui::Label> m_titleLabel;
    LastAction m_lastAction = LastAction::None;
    double m_lastActionTime = 0;   // the run loop's clock
    std::optional<ui::IndexPath> m_indexPath;
    std::weak_ptr<UIPickerViewCellDelegate> m_delegate;
    ui::View* m_tableCell = nullptr;
    bool m_showActionMenu = false;
    bool m_selecting = false;
    bool m_selected = false;
};
