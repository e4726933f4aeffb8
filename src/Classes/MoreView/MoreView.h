#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/MoreView/OtherAppSheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct CaptureScreenLinks;

namespace ui {
class Button;
}

// The More screen (MoreView): the promotion entry, the "Learn More" rows (demonstration video, the maker's
// camera accessory, the user guide) and the maker's other applications. Made once per process; its rows are
// built when its view loads; the store sheet of another application is a part of its own. Main thread.
class MoreView : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    struct Host {
        std::function<void(bool)> setCaptureScreenVisible;
        std::function<bool(const std::string& hostName)> isReachable;
        std::function<plist::Array()> otherApps;
        std::function<std::optional<std::string>(const std::string& appleID)> otherAppIcon;
    };
    // Through the capture screen that opens the More screen, and the application.
    static Host hostFor(const CaptureScreenLinks& links);

    static constexpr int watchVideoTag = 555;
    static constexpr int learnMoreTag = 666;
    static constexpr double closingDelay = 0.2;
    static constexpr char demoVideoURL[] = "https://www.tessaro.com/video";
    static constexpr char accessoryURL[] = "https://www.tessaro.com/accessories";

    MoreView(const std::string& nibName, Host host);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    uint32_t supportedInterfaceOrientations() const override;

    void dismissAnimated();
    void backButtonClicked();
    void learnMoreButtonTapped(int tag);
    void openHelpScreen();

    ui::TableView& moreTable() { return *m_table; }
    const std::string& promoText() const { return m_promoText; }

    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    // The store sheet of the application last touched.
    OtherAppSheet& otherAppSheet() { return *m_otherAppSheet; }

private:
    std::string headerTitle(int section) const;
    std::string learnMoreText(int row) const;
    // The width the text of a "Learn More" row wraps in, and the height of the button of its first two rows.
    double learnMoreTextWidth() const;
    static double buttonHeight(int row) { return row == 0 ? 53 : 76; }
    void placeBackButton();

    Host m_host;
    std::shared_ptr<ui::TableView> m_table;
    std::shared_ptr<ui::View> m_animatorView;
    std::shared_ptr<ui::Button> m_backButton;
    std::string m_promoText;
    plist::Value m_promoURL;
    plist::Array m_apps;
    const std::shared_ptr<OtherAppSheet> m_otherAppSheet;
};
