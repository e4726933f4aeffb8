#pragma once
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/Export/ExportOptionRows.h"
#include "src/Classes/Export/ExportOptionWheel.h"
#include "src/Classes/Export/ExportOptions.h"
#include "src/Classes/Export/ExportVideoLists.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// What the export-as-video panel needs of the screen it sits on.
class ExportVideoHost {
public:
    virtual ~ExportVideoHost() = default;
    // An export is about to start: the screen takes it as its running job until hideExportPopup; false, and the
    // export does not start, while the screen is busy with another.
    virtual bool beginExport() { return true; }
    // The progress popup "Export in Progress" with its Cancel button, and its removal at the export's end.
    virtual void showExportPopup() = 0;
    virtual void hideExportPopup() = 0;
    // The screen's toolbar and navigation bar, and whether they and the photo picker take touches.
    virtual void setBarsHidden(bool hidden) = 0;
    virtual void setBarsTouchable(bool touchable) = 0;
    virtual void presentPlayer(std::shared_ptr<ui::ViewController> player) = 0;
    // Whatever the screen's navigation presents (the player) goes, animated.
    virtual void dismissPresented() {}
    // The open-in menu for a movie handed to another application.
    virtual void openIn(const std::filesystem::path& movie) = 0;
    // The screen lays itself out again for the current orientation.
    virtual void restoreLayout() {}
    // The screen's busy overlay, shown while it restores itself after an export.
    virtual void setBusyOverlayShown(bool /*shown*/) {}
    // An export for sharing started (index 1): the screen drops the saves and deletions the photo browser asked
    // for, which this export stands in for.
    virtual void exportOptionsClickedButtonAtIndx(int64_t /*index*/) {}
};

// The options panel of an export of the selected photos as a movie: three rows (resolution, frame rate,
// picture order) whose wheel stores each choice at once, Export and Back; then the export's progress popup,
// its closing alerts, the player and the hand-off. The rows and the wheel are parts of their own. One export
// runs at a time: while it runs, Export and any other start do nothing, and the screen's bars and photos take
// no touches, nor does the panel itself whatever the phone does, so Cancel always reaches the export that runs.
class ExportVideoPanel : public ui::View, public ExportDelegate {
public:
    static constexpr double restoreDelay = 2.0;
    // The panel's height where the screen is high enough; lower, the wheel takes what is left below the rows.
    static constexpr double preferredHeight = 420;
    // The panel's width on a tablet, where it is a card in the middle of the screen.
    static constexpr double padWidth = 540;

    static std::shared_ptr<ExportVideoPanel> create(const Rect& frame, std::weak_ptr<ExportVideoHost> host,
                                                    std::weak_ptr<ui::ViewController> presenter);

    // Opens the panel for the selection, or shows the "Please Select Images" prompt for an empty one. A sharing
    // option other than 0 makes a movie for another application, handed on through the open-in menu.
    void performExportVideOperations(VideoRecorder::Photos selection, PhotoFilter filter = {}, int sharingOption = 0);
    // Makes the small movie of sharing option 1 at once, without the panel, and hands it on (to Instagram when
    // asked), or shows the "Please Select Images" prompt for an empty selection.
    void exportForSharing(VideoRecorder::Photos selection, PhotoFilter filter = {}, bool toInstagram = false);
    void saveVideoOptions();
    void cancelVideoOptions();
    void clickOnSubView();
    // The popup's Cancel.
    void dismissExportPopup();

    const std::shared_ptr<ExportOptions>& expOptions() const { return m_expOptions; }
    bool exporting() const { return m_expOptions && m_expOptions->isExporting(); }
    ui::TableView& tableView() { return *m_tableView; }
    // The table's rows and the wheel, each a part of its own.
    ExportOptionRows& optionRows() { return *m_rows; }
    ExportOptionWheel& optionWheel() { return *m_wheel; }
    ui::PickerView& pickerView() { return m_wheel->pickerView(); }
    ui::View& subView() { return *m_wheel; }
    ui::Button& btnSaveExport() { return *m_btnSaveExport; }
    ui::Button& btnCancelExport() { return *m_btnCancelExport; }
    const std::shared_ptr<ui::AlertView>& promptAlert() const { return m_promptAlert; }

    void addPopup() override;
    void exportStarted() override;
    void hidePopup() override;
    void exportToOther(const std::filesystem::path& movie) override;
    void playExportedVideo(const std::filesystem::path& movie) override;
    void exportFinished() override;
    // The movie's playback ended: its player goes and the screen is restored as after the export's BACK.
    void playbackFinished();
    void exportOptionsClickedButtonAtIndx(int64_t index) override;

    explicit ExportVideoPanel(const Rect& frame);
    void layoutSubviews() override;

private:
    void build();
    void layoutPanel();
    void showSubView(bool shown);
    // While its export runs the panel takes no touch: Back and Export show as unavailable.
    void holdForExport(bool held);
    // False, and nothing changes, while an export runs.
    bool makeOptions(VideoRecorder::Photos selection, PhotoFilter filter, int sharingOption);
    bool beginExport();
    void showSelectPrompt();
    std::shared_ptr<ExportVideoPanel> self();

    std::weak_ptr<ExportVideoHost> m_host;
    std::weak_ptr<ui::ViewController> m_presenter;
    ExportVideoLists m_lists;
    std::shared_ptr<ExportOptions> m_expOptions;
    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ExportOptionRows> m_rows;
    std::shared_ptr<ExportOptionWheel> m_wheel;
    std::shared_ptr<ui::Button> m_btnSaveExport, m_btnCancelExport;
    std::shared_ptr<ui::AlertView> m_promptAlert;
    uint64_t m_pendingRestore = 0;   // the run loop's id of the scheduled restore, 0 when none
};
