#include "src/Classes/Export/ExportVideoPanel.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Export/ExportAnalytics.h"
#include "src/Classes/Export/ExportPanelButton.h"
#include "src/Classes/Export/ExportPlayerViewController.h"

#include <algorithm>

ExportVideoPanel::ExportVideoPanel(const Rect& frame) : ui::View(frame) {}

std::shared_ptr<ExportVideoPanel> ExportVideoPanel::self()
{
    return std::static_pointer_cast<ExportVideoPanel>(shared_from_this());
}

std::shared_ptr<ExportVideoPanel> ExportVideoPanel::create(const Rect& frame, std::weak_ptr<ExportVideoHost> host,
                                                           std::weak_ptr<ui::ViewController> presenter)
{
    auto panel = std::make_shared<ExportVideoPanel>(frame);
    panel->m_host = std::move(host);
    panel->m_presenter = std::move(presenter);
    panel->build();
    return panel;
}

void ExportVideoPanel::build()
{
    setAccessibilityIdentifier("exportVideoPanel");
    setBackgroundColor(Color::black());
    setHidden(true);
    m_tableView = std::make_shared<ui::TableView>(Rect{});
    m_tableView->setAccessibilityIdentifier("exportOptionsTable");
    m_rows = std::make_shared<ExportOptionRows>([this](ExportVideoLists::List list) {
        m_wheel->showList(list);
        showSubView(true);
    });
    m_tableView->setDataSource(m_rows);
    m_tableView->setDelegate(m_rows);
    addSubview(m_tableView);
    m_btnSaveExport = exportPanelButton({}, "Export", "exportVideoButton");
    m_btnSaveExport->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { saveVideoOptions(); });
    m_btnCancelExport = exportPanelButton({}, "Back", "exportBackButton");
    m_btnCancelExport->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { cancelVideoOptions(); });
    addSubview(m_btnSaveExport);
    addSubview(m_btnCancelExport);
    // On a phone the panel spans the review screen and stays in its middle as the phone turns; the screen fits
    // its height. On a tablet it is a framed card of its own width in the middle of the screen, its rows' table
    // rounded inside it.
    if (isPad()) {
        layer().setCornerRadius(10);
        layer().setBorderWidth(3);
        m_tableView->layer().setCornerRadius(5);
        m_tableView->layer().setShadowColor(Color::white(1));
        setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                            | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    } else {
        setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin
                            | ui::Autoresizing::FlexibleBottomMargin);
    }

    std::weak_ptr<ExportVideoPanel> weak = self();
    m_wheel = ExportOptionWheel::create(
        {},
        [weak] {
            if (auto panel = weak.lock())
                panel->m_tableView->reloadData();
        },
        [weak] {
            if (auto panel = weak.lock())
                panel->clickOnSubView();
        });
    addSubview(m_wheel);
    layoutPanel();
}

void ExportVideoPanel::layoutSubviews()
{
    ui::View::layoutSubviews();
    layoutPanel();
}

// The rows at the top, Export and Back below them, and the wheel over the buttons (and over the rows too where the
// panel is too low for the wheel's full height), at any width.
void ExportVideoPanel::layoutPanel()
{
    constexpr double rowsHeight = 3 * 44.0, buttonsTop = 150, buttonHeight = 44, wheelTop = 140;
    const Rect b = bounds();
    m_tableView->setFrame({0, 0, b.width(), rowsHeight});
    m_btnCancelExport->setFrame({20, buttonsTop, b.width() / 2 - 30, buttonHeight});
    m_btnSaveExport->setFrame({b.width() / 2 + 10, buttonsTop, b.width() / 2 - 30, buttonHeight});
    m_wheel->setFrame(ExportOptionWheel::frameIn(b, wheelTop));
    m_wheel->layoutIfNeeded();
}

bool ExportVideoPanel::makeOptions(VideoRecorder::Photos selection, PhotoFilter filter, int sharingOption)
{
    // The export that runs keeps its options: Cancel reaches it through them.
    if (exporting()) {
        zlog::info("export: one runs already; no other starts beside it");
        return false;
    }
    // A restore still pending from the last export would hide this one's panel.
    if (m_pendingRestore)
        dispatch::RunLoop::main().cancel(std::exchange(m_pendingRestore, 0));
    m_expOptions = ExportOptions::initWithImages(std::move(selection), sharingOption);
    m_expOptions->setDelegate(self());
    m_expOptions->setPresenter(m_presenter);
    m_expOptions->setFrameFilter(std::move(filter));
    return true;
}

bool ExportVideoPanel::beginExport()
{
    if (!m_expOptions || m_expOptions->isExporting())
        return false;
    auto host = m_host.lock();
    return !host || host->beginExport();
}

void ExportVideoPanel::showSelectPrompt()
{
    m_promptAlert = std::make_shared<ui::AlertView>("", "\n\n" + localized("Please Select Images\nto Save"));
    m_promptAlert->show();
    dispatch::mainQueue().after(1.0, [alert = m_promptAlert] { alert->dismissWithClickedButtonIndex(0, true); });
}

void ExportVideoPanel::exportForSharing(VideoRecorder::Photos selection, PhotoFilter filter, bool toInstagram)
{
    if (selection.empty()) {
        showSelectPrompt();
        return;
    }
    if (!makeOptions(std::move(selection), std::move(filter), 1) || !beginExport())
        return;
    // As the panel's export: the bars and the photos take no touches until the export ends (hidePopup), so no
    // save, deletion or Back reaches the screen under its popup and its Cancel.
    if (auto host = m_host.lock())
        host->setBarsTouchable(false);
    m_expOptions->setToInstagram(toInstagram);
    m_expOptions->saveForSharing();
}

void ExportVideoPanel::performExportVideOperations(VideoRecorder::Photos selection, PhotoFilter filter,
                                                   int sharingOption)
{
    if (selection.empty()) {
        showSelectPrompt();
        return;
    }
    if (!makeOptions(std::move(selection), std::move(filter), sharingOption))
        return;
    if (auto host = m_host.lock()) {
        host->setBarsHidden(true);
        host->setBarsTouchable(false);
    }
    m_tableView->reloadData();
    showSubView(false);
    setHidden(false);
}

void ExportVideoPanel::showSubView(bool shown)
{
    m_wheel->setHidden(!shown);
    m_btnSaveExport->setHidden(shown);
    m_btnCancelExport->setHidden(shown);
}

void ExportVideoPanel::clickOnSubView() { showSubView(false); }

void ExportVideoPanel::saveVideoOptions()
{
    using List = ExportVideoLists::List;
    m_wheel->setHidden(true);
    // A second tap while the export runs does nothing.
    if (!beginExport())
        return;
    // The bars and the photos stay untouchable until the export ends (hidePopup): a save or a second export
    // started from them meanwhile would take the export's popup and its Cancel. So does the panel itself, held
    // whatever the screen does meanwhile (a turn moves the popup off its Back and Export).
    holdForExport(true);
    m_expOptions->setValues(m_lists.resolutionCode(m_lists.storedRow(List::Resolution)),
                            m_lists.storedRow(List::FrameRate), m_lists.storedRow(List::PicSequence));
}

void ExportVideoPanel::cancelVideoOptions()
{
    m_wheel->setHidden(true);
    setHidden(true);
    if (auto host = m_host.lock()) {
        host->setBarsTouchable(true);
        host->setBarsHidden(false);
    }
}

void ExportVideoPanel::dismissExportPopup()
{
    if (m_expOptions)
        m_expOptions->cancelAndDismiss();
}

void ExportVideoPanel::addPopup()
{
    if (auto host = m_host.lock())
        host->showExportPopup();
}

void ExportVideoPanel::exportStarted()
{
    zlog::info("Export started..");
    ui::Application::shared().setIdleTimerDisabled(true);
}

void ExportVideoPanel::holdForExport(bool held)
{
    setUserInteractionEnabled(!held);
    m_btnSaveExport->setEnabled(!held);
    m_btnCancelExport->setEnabled(!held);
}

void ExportVideoPanel::hidePopup()
{
    // Every end of an export comes here (finished, failed, cancelled; handed on or saved): the phone may sleep
    // again, and the panel takes touches.
    ui::Application::shared().setIdleTimerDisabled(false);
    holdForExport(false);
    if (auto host = m_host.lock()) {
        host->hideExportPopup();
        host->setBarsTouchable(true);
    }
}

void ExportVideoPanel::exportToOther(const std::filesystem::path& movie)
{
    if (auto host = m_host.lock())
        host->openIn(movie);
}

void ExportVideoPanel::exportOptionsClickedButtonAtIndx(int64_t index)
{
    if (auto host = m_host.lock())
        host->exportOptionsClickedButtonAtIndx(index);
}

void ExportVideoPanel::playExportedVideo(const std::filesystem::path& movie)
{
    auto player = std::make_shared<ExportPlayerViewController>(movie);
    if (auto host = m_host.lock())
        host->presentPlayer(player);
    player->player()->play();
}

void ExportVideoPanel::playbackFinished()
{
    zlog::info("Playback stopped..");
    if (auto host = m_host.lock())
        host->dismissPresented();
    exportFinished();
}

void ExportVideoPanel::exportFinished()
{
    Analytics::shared().logEvent(kEventExportAsVideoSucceeded);
    zlog::info("Export Finished...");
    ui::Application::shared().setIdleTimerDisabled(false);
    if (auto host = m_host.lock())
        host->setBusyOverlayShown(true);
    std::weak_ptr<ExportVideoPanel> weak = self();
    m_pendingRestore = dispatch::RunLoop::main().scheduleAt(dispatch::RunLoop::main().now() + restoreDelay, [weak] {
        auto panel = weak.lock();
        if (!panel)
            return;
        panel->m_pendingRestore = 0;
        panel->setHidden(true);
        if (auto host = panel->m_host.lock()) {
            // As Back does: a turn while the panel showed left the bars untouchable under it.
            host->setBarsTouchable(true);
            host->setBarsHidden(false);
            host->restoreLayout();
            host->setBusyOverlayShown(false);
        }
    });
}
