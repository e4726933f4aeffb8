#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/events/GestureRecognizer.h"
#include "platform/ui/views/BasicAnimation.h"
#include "platform/ui/views/ScrollView.h"
#include "src/Classes/Controls/BarButtons.h"
#include "src/Classes/PhotoBrowser/PhotoBrowserNotifications.h"
#include "src/Classes/PhotoBrowser/PreviewEntry.h"

class BrowserFilters;
class PhotoItem;

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
}

// The full-screen photo browser the review screen pushes to look through a selection: one entry at a time,
// through its filter, with paging, zoom, a selection toggle and save and delete requests. It saves and deletes
// nothing itself: it posts each request (PhotoBrowserNotifications) and, on the completion posted back while it
// is on screen, drops the entry or closes. Main thread.
class NewPhotoBrowser : public ui::ViewController,
                        public ui::AlertViewDelegate,
                        public ui::ScrollViewDelegate,
                        public ui::GestureRecognizerDelegate {
public:
    static constexpr int saveAlertTag = 888;
    static constexpr int deleteAlertTag = 999;
    static constexpr double maximumZoom = 3.0;
    static constexpr double closeDelay = 0.5;
    // The page change's push: the scroll view's layer (the new page) and the old page's picture animate this key
    // path under this key.
    static constexpr char pushTransitionKey[] = "kCATransitionPush";
    static constexpr char pushKeyPath[] = "transform.translation.x";
    NewPhotoBrowser(const std::string& nibName, std::shared_ptr<BrowserFilters> filters);
    ~NewPhotoBrowser() override;

    // The filter shortcut: the opener's filter mode for that photo.
    void setOpenFilterMode(std::function<void(const std::shared_ptr<PhotoItem>& photo)> openFilterMode)
    {
        m_openFilterMode = std::move(openFilterMode);
    }

    // Set by the opener, in this order, on every opening.
    void setFilterView(bool filterView) { m_filterView = filterView; }
    void aeSetupView(bool setUp);
    void setArrayPhotos(std::vector<PreviewEntry> entries) { m_arrayPhotos = std::move(entries); }
    void setIndexTapped(uint64_t index) { m_indexTapped = index; }

    const std::vector<PreviewEntry>& arrayPhotos() const { return m_arrayPhotos; }
    bool filterView() const { return m_filterView; }
    int currentIndex() const { return m_currentIndex; }
    bool isAllSelectedAction() const { return m_isAllSelectedAction; }
    ui::ImageView& imgView() const { return *m_imgView; }
    ui::ScrollView& scrollView() const { return *m_scrollView; }
    ui::Button* filterButton() const { return m_filterButton.get(); }
    ui::Button* previousButton() const { return m_previousButton.get(); }
    ui::Button* nextButton() const { return m_nextButton.get(); }
    ui::Button* saveButton() const { return m_saveButton.get(); }
    ui::Button* deleteButton() const { return m_deleteButton.get(); }
    ui::Button* selectButton() const { return m_selectButton.get(); }
    ui::AlertView* choiceAlert() const { return m_choiceAlert.get(); }
    const std::string& barTitle() const { return m_barTitle; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    uint32_t supportedInterfaceOrientations() const override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    void refreshView();
    void gotoPreviousPage();
    void gotoNextPage();
    void swipeLeft(ui::GestureRecognizer& recognizer);
    void swipeRight(ui::GestureRecognizer& recognizer);
    void createView(const std::string& direction);
    void handleDoubleTap(ui::GestureRecognizer& recognizer);
    void selectUnselect();
    void showSaveWarning();
    void showDeleteWarning();
    void saveCurrentPhoto() { request(Request::Save, false); }
    void saveAllSelectedPhotos() { request(Request::Save, true); }
    void trashCurrentPhoto() { request(Request::Delete, false); }
    void deleteAllSelectedPhotos() { request(Request::Delete, true); }
    void changePhotoAfterSaveDelete();
    void openFilterView();
    void dismissAnimated();

    // The part of the unzoomed image view a double tap at `tap` zooms to, `size` large, for a photo fitted at
    // `photo`.
    static Rect zoomRect(Point tap, const Rect& photo, Size size);

    ui::View* viewForZoomingInScrollView(ui::ScrollView&) override;
    // Every recogniser sees every touch and recognises together with any other, the photo's own scrolling
    // included: a swipe pages even though the finger also drags the photo.
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override
    {
        return true;
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    std::shared_ptr<NewPhotoBrowser> self();
    void setupNavBarAndToolBar();
    void addBackButtonToNavBar();
    void applyFilteredImage();
    void enableArrowsAfter(double seconds);
    void setArrowsEnabled(bool enabled);
    void updateTitle();
    enum class Request { Save, Delete };
    void request(Request request, bool allSelected);
    void showChoice(int tag, const std::string& message);
    // The whole photo fitted to the scroll view as it stands: unzoomed, unscrolled.
    void layoutImage();
    void pushIn(const std::string& direction, const Image& outgoing);
    // Unzoomed and unscrolled, for a page shown anew.
    void unzoom();
    Rect photoRect() const;
    std::shared_ptr<ui::Button> makeToolbarButton(const std::string& symbol, const std::string& identifier,
                                                  std::function<void()> action);

    std::function<void(const std::shared_ptr<PhotoItem>&)> m_openFilterMode;
    std::shared_ptr<BrowserFilters> m_filters;
    BarButtons m_bars;   // the browser's own buttons on the navigation's shared bars
    std::shared_ptr<ui::ScrollView> m_scrollView;
    std::shared_ptr<ui::ImageView> m_imgView;
    std::shared_ptr<ui::View> m_overlay;
    std::shared_ptr<ui::ImageView> m_outgoingPage;   // the old page's picture while a push moves it out
    std::shared_ptr<ui::Button> m_filterButton;
    std::shared_ptr<ui::Button> m_previousButton;
    std::shared_ptr<ui::Button> m_nextButton;
    std::shared_ptr<ui::Button> m_saveButton;
    std::shared_ptr<ui::Button> m_deleteButton;
    std::shared_ptr<ui::Button> m_selectButton;
    std::shared_ptr<ui::Button> m_backButton;
    std::vector<std::shared_ptr<ui::GestureRecognizer>> m_recognizers;
    std::shared_ptr<ui::AlertView> m_choiceAlert;
    std::vector<PreviewEntry> m_arrayPhotos;
    browsernotes::Observation m_completionObservation;   // from appearing to disappearing
    std::string m_barTitle;
    Size m_fittedSize;   // the scroll view's size the photo was last fitted to
    uint64_t m_indexTapped = 0;
    uint64_t m_loadGeneration = 0;   // a late conversion result of an entry no longer shown is dropped
    uint64_t m_pushGeneration = 0;   // the push that ends last takes the old page away
    int m_currentIndex = 0;
    bool m_filterView = false;
    bool m_isAllSelectedAction = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
