#include "src/Classes/Export/ExportVideoPanel.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableViewCell.h"
#include "src/Classes/Export/ExportAnalytics.h"
#include "src/Classes/Export/ExportPlayerViewController.h"

namespace {

std::shared_ptr<ui::Button> panelButton(const Rect& frame, const std::string& title, const char* identifier)
{
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System, frame);
    button->setTitle(localized(title), ui::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

}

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
    const double width = bounds().width();
    m_tableView = std::make_shared<ui::TableView>(Rect{0, 0, width, 3 * 44.0});
    m_tableView->setAccessibilityIdentifier("exportOptionsTable");
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());
    addSubview(m_tableView);
    m_btnSaveExport = panelButton({width / 2 + 10, 150, width / 2 - 30, 44}, "Export", "exportVideoButton");
    m_btnSaveExport->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { saveVideoOptions(); });
    m_btnCancelExport = panelButton({20, 150, width / 2 - 30, 44}, "Back", "exportBackButton");
    m_btnCancelExport->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { cancelVideoOptions(); });
    addSubview(m_btnSaveExport);
    addSubview(m_btnCancelExport);

    m_subView = std::make_shared<ui::View>(Rect{0, 140, width, 260});
    m_subView->setBackgroundColor(Color::white(0.15, 1));
    m_subView->setHidden(true);
    m_pickerView = std::make_shared<ui::PickerView>(Rect{0, 44, width, 216});
    m_pickerView->setAccessibilityIdentifier("exportOptionsPicker");
    m_pickerView->setDataSource(self());
    m_pickerView->setDelegate(self());
    m_btnSubviewDone = panelButton({width - 100, 0, 90, 44}, "Done", "exportPickerDone");
    m_btnSubviewCancel = panelButton({10, 0, 90, 44}, "Cancel", "exportPickerCancel");
    for (auto& button : {m_btnSubviewDone, m_btnSubviewCancel})
        button->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { clickOnSubView(); });
    m_subView->addSubview(m_pickerView);
    m_subView->addSubview(m_btnSubviewDone);
    m_subView->addSubview(m_btnSubviewCancel);
    addSubview(m_subView);
}

void ExportVideoPanel::makeOptions(VideoRecorder::Photos selection, PhotoFilter filter, int sharingOption)
{
    // A restore still pending from the last export would hide this one's panel.
    if (m_pendingRestore)
        dispatch::RunLoop::main().cancel(std::exchange(m_pendingRestore, 0));
    m_expOptions = ExportOptions::initWithImages(std::move(selection), sharingOption);
    m_expOptions->setDelegate(self());
    m_expOptions->setPresenter(m_presenter);
    m_expOptions->setFrameFilter(std::move(filter));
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
    makeOptions(std::move(selection), std::move(filter), 1);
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
    makeOptions(std::move(selection), std::move(filter), sharingOption);
    if (auto host = m_host.lock()) {
        host->setBarsHidden(true);
        host->setBarsTouchable(false);
    }
    m_tableView->reloadData();
    showSubView(false);
    setHidden(false);
}

int ExportVideoPanel::tableViewNumberOfRowsInSection(ui::TableView&, int) { return 3; }

std::shared_ptr<ui::TableViewCell> ExportVideoPanel::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                    ui::IndexPath indexPath)
{
    using List = ExportVideoLists::List;
    static const struct {
        const char* title;
        List list;
    } rows[] = {
        {"Resolution", List::Resolution}, {"Frame Rate", List::FrameRate}, {"Picture Sequence", List::PicSequence}};
    const auto& row = rows[std::clamp(indexPath.row, 0, 2)];
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->setBackgroundColor(Color::black());
    cell->textLabel().setText(localized(row.title));
    cell->textLabel().setTextColor(Color::white(1, 1));
    cell->detailTextLabel().setText(m_lists.texts(row.list)[size_t(m_lists.storedRow(row.list))]);
    cell->detailTextLabel().setTextColor(Color::white(1, 1));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessibilityIdentifier(std::string("exportOption") + ExportVideoLists::key(row.list));
    return cell;
}

void ExportVideoPanel::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    using List = ExportVideoLists::List;
    m_pickerType = indexPath.row == 0 ? List::Resolution : indexPath.row == 1 ? List::FrameRate : List::PicSequence;
    m_pickerView->reloadAllComponents();
    showSubView(true);
}

int ExportVideoPanel::pickerViewNumberOfRows(ui::PickerView&) { return int(m_lists.texts(m_pickerType).size()); }

std::string ExportVideoPanel::pickerViewTitleForRow(ui::PickerView&, int row)
{
    return m_lists.texts(m_pickerType)[size_t(row)];
}

void ExportVideoPanel::pickerViewDidSelectRow(ui::PickerView&, int row)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(row, ExportVideoLists::key(m_pickerType));
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::warning("export options not saved: ", saved.error().message);
    m_tableView->reloadData();
}

void ExportVideoPanel::showSubView(bool shown)
{
    m_subView->setHidden(!shown);
    m_btnSaveExport->setHidden(shown);
    m_btnCancelExport->setHidden(shown);
}

void ExportVideoPanel::clickOnSubView() { showSubView(false); }

void ExportVideoPanel::saveVideoOptions()
{
    using List = ExportVideoLists::List;
    m_subView->setHidden(true);
    if (!m_expOptions)
        return;
    m_expOptions->setValues(m_lists.resolutionCode(m_lists.storedRow(List::Resolution)),
                            m_lists.storedRow(List::FrameRate), m_lists.storedRow(List::PicSequence));
    if (auto host = m_host.lock())
        host->setBarsTouchable(true);
}

void ExportVideoPanel::cancelVideoOptions()
{
    m_subView->setHidden(true);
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

void ExportVideoPanel::hidePopup()
{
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

void ExportVideoPanel::playExportedVideo(const std::filesystem::path& movie)
{
    auto player = std::make_shared<ExportPlayerViewController>(movie);
    if (auto host = m_host.lock())
        host->presentPlayer(player);
    player->player()->play();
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
            host->setBarsHidden(false);
            host->restoreLayout();
            host->setBusyOverlayShown(false);
        }
    });
}
