#pragma once
#include "platform/ui/views/View.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
}

// The review screen's export menu (viewExport): one button per share path with its label under it, in a grid
// at the bottom of the screen, and Cancel. It is hidden from set-up; while hidden it waits just below the
// screen, and sliding it away animates it there. Buttons and labels are found by tag. Main thread.
class ExportMenu : public ui::View {
public:
    static constexpr int saveTag = 500;
    static constexpr int mailTag = 501;
    static constexpr int exportVideoTag = 502;
    static constexpr int moviaryTag = 503;
    static constexpr int videoSharingAppTag = 504;
    static constexpr int instagramTag = 505;
    static constexpr int facebookTag = 506;
    static constexpr int cancelTag = 507;
    static constexpr int cliporaTag = 509;
    static constexpr int flickrTag = 512;
    // A button's label has the button's tag plus this.
    static constexpr int labelTagOffset = 4500;
    static constexpr double slideSeconds = 0.3;
    static constexpr double cancelHeight = 44;

    // The path each button starts, by the button's tag.
    using Entries = std::function<void(int tag)>;
    // The grid's buttons in their order.
    static constexpr std::array<int, 9> gridOrder{saveTag,     mailTag,    exportVideoTag,
                                                  facebookTag, cliporaTag, instagramTag,
                                                  moviaryTag,  flickrTag,  videoSharingAppTag};
    static std::string labelText(int tag);
    static double menuHeight(bool pad, bool landscape);

    explicit ExportMenu(Entries entries);

    ui::Button* button(int tag);
    // Lays the menu out in its superview: labels, which buttons take touches (a single photo makes no movie),
    // frame and grid. Answers whether the menu is showing.
    struct Layout {
        bool pad = false;
        bool landscape = false;
        size_t selected = 0;
        double toolbarHeight = 44;
    };
    bool adjustCoordinates(const Layout& layout);
    // Slides the menu below the screen over slideSeconds; then hides it and runs `hidden`.
    void dismissExportView(const Layout& layout, std::function<void()> hidden);

private:
    Entries m_entries;
};
