#pragma once
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"
#include "src/Classes/TurboPreview/ZTThumbInfo.h"

#include <memory>

class ZTTurboThumbsCell;

class ZTTurboThumbsCellDelegate {
public:
    virtual ~ZTTurboThumbsCellDelegate() = default;
    virtual void thumbCellDidSelect(ZTTurboThumbsCell&, bool /*selected*/) {}
};

// A Turbo frame's thumbnail with a check mark in its bottom-right corner; a tap (or a long press) on it
// marks or unmarks the frame and tells the delegate.
class ZTTurboThumbsCell : public ui::View {
public:
    static constexpr double checkmarkInset = 35;

    explicit ZTTurboThumbsCell(const Rect& frame = {});

    ui::ImageView& bgImageView() { return *m_bgImageView; }
    ui::Button& selectionButton() { return *m_selectionButton; }
    void setDelegate(std::weak_ptr<ZTTurboThumbsCellDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<ZTThumbInfo>& thumbInfo() const { return m_thumbInfo; }
    // A record other than the current one: its mark and its picture are shown.
    void setThumbInfo(std::shared_ptr<ZTThumbInfo> info);
    void setSelected(bool selected) { m_selectionButton->setSelected(selected); }
    // A sign its owner may keep with the cell; the cell itself draws nothing of it.
    const Image& signImage() const { return m_signImage; }
    void setSignImage(Image image) { m_signImage = std::move(image); }
    void resetSelectionButton();
    void selectionButtonPressed();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> m_bgImageView;
    std::shared_ptr<ui::Button> m_selectionButton;
    std::weak_ptr<ZTTurboThumbsCellDelegate> m_delegate;
    std::shared_ptr<ZTThumbInfo> m_thumbInfo;
    Image m_signImage;
};
