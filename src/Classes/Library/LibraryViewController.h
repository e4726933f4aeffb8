#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Orientation.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/ScrollView.h"
#include "src/Classes/Controls/BarButtons.h"
#include "src/Classes/Library/LibraryEraseQuestion.h"
#include "src/Classes/Library/LibraryScreen.h"

class PhotoManager;
class ReviewScreen;
struct CaptureScreenLinks;

namespace ui {
class Button;
}

// The Library: the shooting runs of the photo store as a grid of folder tiles with photo-count badges. A tile
// opens the review screen on that run; Done asks "Finished?" (a part of its own) and erases the photos the tiles
// count. Main thread.
class LibraryViewController : public ui::ViewController, public LibraryScreen, public ui::TextFieldDelegate {
public:
    // Tags of a tile's parts.
    static constexpr int titleLabelTag = 9991;
    static constexpr int countLabelTag = 9992;
    static constexpr int tileButtonTag = 9993;
    static constexpr int badgeTag = 9994;
    static constexpr int badgeLabelTag = 9999;
    static constexpr double openDelay = 0.5;
    static constexpr double relayoutDelay = 0.5;

    struct Host {
        std::function<void(bool visible)> setCaptureScreenVisible;
        // The capture screen's one review screen.
        std::function<std::shared_ptr<ReviewScreen>()> reviewScreen;
    };
    // Through the capture screen that opens the Library.
    static Host hostFor(const CaptureScreenLinks& links);

    LibraryViewController(const std::string& nibName, Host host, PhotoManager& store);
    ~LibraryViewController() override;

    // LibraryScreen
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void aeSetupView(bool show) override;

    void loadView() override;
    void viewDidLoad() override;
    // The lock screen's shots are in the photo store: their folder shows.
    void lockScreenShotsImported();
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The view let go (the platform never asks it here): the layout state and the prepared "Finished?" go.
    void viewDidUnload();
    // The application's call to close every screen before it resigns: the Library holds nothing open to close.
    void dismissAll() {}
    uint32_t supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    void orientationChanged(ui::InterfaceOrientation orientation);
    void layoutSubviewsInScrollviewWithInterfaceOrientation(ui::InterfaceOrientation orientation);
    void setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation);
    void folderSelected(ui::Button& button);
    void folderTouchDown(ui::Button& button);
    void folderTouchOut(ui::Button& button);
    void openCurrentFolder();
    void doneClicked();
    void backClicked();

    // A text field of the screen takes at most 20 characters, and typing adds only letters, digits and spaces
    // (an insertion with none of them is refused; deleting is always allowed within the limit).
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;
    static bool acceptsEdit(size_t length, ui::TextRange range, const std::string& replacement);
    static constexpr size_t textFieldLimit = 20;

    ui::ScrollView& scrollView() const { return *m_scrollView; }
    ui::View& animatorView() const { return *m_animatorView; }
    ui::AlertView* warningAlertView() const { return m_eraseQuestion->alertView(); }
    double padding() const { return m_padding; }
    double paddingTop() const { return m_paddingTop; }
    Size thumbnailSize() const { return {m_thumbnailWidth, m_thumbnailHeight}; }
    int64_t columns() const { return m_columns; }

private:
    std::shared_ptr<LibraryViewController> self();
    void setupNavBarAndToolBar();
    std::shared_ptr<ui::View> makeTile(size_t index, int iden, size_t count);
    Rect slotFrame(size_t slot) const;
    void setContentSizeFor(size_t slots);
    void setTileHighlighted(ui::View& tile, bool highlighted);
    ui::InterfaceOrientation currentOrientation() const;

    Host m_host;
    PhotoManager& m_store;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::View> m_animatorView;
    LibraryEraseQuestion::Photos m_shownPhotos;   // the photos of the tiles as last laid out
    const std::shared_ptr<LibraryEraseQuestion> m_eraseQuestion;
    BarButtons m_bars;
    std::optional<NotificationCenter::Token> m_importObserver;   // the lock screen's shots imported
    bool m_reFraming = false;
    bool m_performingLayout = false;
    double m_paddingTop = 44;
    double m_padding = 4;
    double m_thumbnailWidth = 75;
    double m_thumbnailHeight = 75;
    int64_t m_columns = 4;
};
