/*
 * Builds the export menu's buttons and labels once, then lays them out on demand in a grid whose
 * rows, columns and sizes depend on pad and orientation. Every button reports its tag through the
 * single entries callback. Label texts and the Cancel title are set in adjustCoordinates, not in
 * the constructor, so that layout must run before the menu is first shown. Dismissal slides the
 * menu below its superview and then hides it.
 */
#include "src/Classes/Export/ExportMenu.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/SystemColors.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/Sharing/AppHandOffs.h"

#include <cmath>

// An unknown tag, Cancel's included, gives an empty string.
std::string ExportMenu::labelText(int tag)
{
    switch (tag) {
    case saveTag: return localized("Export To Roll");
    case mailTag: return localized("Mail");
    case exportVideoTag: return localized("Export as Video");
    case facebookTag: return localized("Share on Facebook");
    case cliporaTag: return localized("Open in Clipora");
    case instagramTag: return localized("Share on Instagram");
    case moviaryTag: return localized("Open in Moviary!");
    case flickrTag: return localized("Share on Flickr");
    // The only label built from two parts: the localized prefix and the name of the video-sharing
    // app.
    case videoSharingAppTag: return localized("Share on") + " " + AppHandOffs::videoSharingAppName;
    default: return {};
    }
}

// Pad 600 points, phone landscape 264, phone portrait 370.
double ExportMenu::menuHeight(bool pad, bool landscape) { return pad ? 600 : (landscape ? 264 : 370); }

ExportMenu::ExportMenu(Entries entries) : m_entries(std::move(entries))
{
    setBackgroundColor(Color::black().withAlpha(0.85));
    setAccessibilityIdentifier("review-export-menu");
    setHidden(true);
    auto add = [this](int tag, const std::string& identifier) {
        auto button = std::make_shared<ui::Button>();
        button->setTag(tag);
        button->setAccessibilityIdentifier(identifier);
        // Each button captures its own tag; if the entries callback is empty, touches do nothing.
        button->addAction(ui::ControlEvent::TouchUpInside, [this, tag](ui::Control&) {
            if (m_entries)
                m_entries(tag);
        });
        addSubview(button);
        return button;
    };
    // Labels are siblings of their buttons, not subviews, tagged with the button's tag plus
    // labelTagOffset; the save button's label, for example, is 5000.
    for (int tag : gridOrder) {
        auto button = add(tag, "review-export-" + std::to_string(tag));
        button->setBackgroundColor(Color::white(0.25));
        button->layer().setCornerRadius(8);
        auto label = std::make_shared<ui::Label>();
        label->setTag(tag + labelTagOffset);
        label->setTextColor(Color::white(1));
        label->setFont(Font::systemFont(11));
        label->setTextAlignment(TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        addSubview(label);
    }
    // Cancel is added after the grid and has no label.
    auto cancel = add(cancelTag, "review-export-cancel");
    cancel->setTitleColor(Color::white(1), ui::ControlState::Normal);
    cancel->setBackgroundColor(Color::white(0.3));
    cancel->layer().setCornerRadius(8);
}

// Null when no subview has the tag or the view with that tag is not a button.
ui::Button* ExportMenu::button(int tag) { return dynamic_cast<ui::Button*>(viewWithTag(tag)); }

bool ExportMenu::adjustCoordinates(const Layout& layout)
{
    for (int tag : gridOrder)
        if (auto* label = dynamic_cast<ui::Label*>(viewWithTag(tag + labelTagOffset)))
            label->setText(labelText(tag));
    button(cancelTag)->setTitle(localized("Cancel"), ui::ControlState::Normal);

    // All grid buttons are re-enabled first, so a selection that has grown past one photo turns
    // the movie buttons back on.
    for (int tag : gridOrder)
        button(tag)->setUserInteractionEnabled(true);
    // A movie needs two photos or more.
    const bool movies = layout.selected >= 2;
    // Exactly one selected photo disables both movie paths. With none selected they stay
    // touchable, and they are dimmed to alpha 0.5 in both cases.
    for (int tag : {exportVideoTag, cliporaTag}) {
        if (layout.selected == 1)
            button(tag)->setUserInteractionEnabled(false);
        button(tag)->setAlpha(movies ? 1.0 : 0.5);
    }

    // Without a superview the area is empty, so the frames are computed from a zero-sized area.
    const Rect area = superview() ? superview()->bounds() : Rect{};
    const double h = menuHeight(layout.pad, layout.landscape);
    const bool showing = !isHidden();
    // While showing, the menu's bottom sits on the superview's bottom edge; while hidden, its top
    // sits at that edge, ready to slide up. E.g. a portrait phone with an area 568 high gives y =
    // 198 when showing and 568 when hidden.
    setFrame({0, showing ? area.height() - h : area.height(), area.width(), h});

    // Pad or landscape uses 2 rows of 5; a portrait phone uses 3 rows of 3. Either way there is
    // room for the 9 grid buttons.
    const bool wide = layout.pad || layout.landscape;
    const int rows = wide ? 2 : 3;
    const int columns = wide ? 5 : 3;
    const double bw = layout.pad ? 130 : 65;
    const double bh = layout.pad ? 110 : 56;
    const double lh = layout.pad ? 40 : 22;
    // Gaps are equal across the width: on a 320-wide portrait phone, (320 - 65*3) / 4 = 31.25,
    // floored to 31.
    const double g = std::floor((area.width() - bw * columns) / (columns + 1));
    const double t = layout.pad ? 47 : (layout.landscape ? 5 : 20);
    // The vertical gap between rows is the height left after Cancel, the toolbar plus 6, the top
    // and bottom margins, and the rows themselves. On a portrait phone with a 44 toolbar: 370 - 44
    // - 50 - 40 - 78*3 = 2.
    const double v = std::floor(h - cancelHeight - (layout.toolbarHeight + 6) - 2 * t - (bh + lh) * rows);
    for (size_t i = 0; i < gridOrder.size(); ++i) {
        const int r = int(i) / columns;
        const int c = int(i) % columns;
        const double x = g + c * (g + bw);
        // Row r starts at t plus r row pitches, and each label sits directly under its button.
        const double y = t + r * (v + bh + lh);
        button(gridOrder[i])->setFrame({x, y, bw, bh});
        viewWithTag(gridOrder[i] + labelTagOffset)->setFrame({x, y + bh, bw, lh});
    }
    // Cancel spans the width inside the outer gaps. On a portrait phone with a 44 toolbar its top
    // is at 370 - 44 - 50 + 3 = 279.
    button(cancelTag)->setFrame(
        {g, h - cancelHeight - (layout.toolbarHeight + 6) + 3, area.width() - 2 * g, cancelHeight});
    setNeedsDisplay();
    return showing;
}

void ExportMenu::dismissExportView(const Layout& layout, std::function<void()> hidden)
{
    // Facebook's button is made touchable again at each dismissal.
    button(facebookTag)->setUserInteractionEnabled(true);
    const Rect area = superview() ? superview()->bounds() : Rect{};
    const double h = menuHeight(layout.pad, layout.landscape);
    // The completion holds only a weak reference: a menu destroyed mid-slide is not hidden, but
    // hidden still runs.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::animate(
        slideSeconds,
        [this, area, h] {
            // Slides to the same off-screen frame that a hidden layout uses.
            setFrame({0, area.height(), area.width(), h});
        },
        [weak, hidden = std::move(hidden)](bool) {
            if (auto menu = weak.lock())
                menu->setHidden(true);
            if (hidden)
                hidden();
        });
}
