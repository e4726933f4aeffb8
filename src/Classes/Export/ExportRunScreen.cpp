/*
 * A full-screen screen that exports one run of photos. Its view holds a title and an
 * ExportVideoPanel, and the screen serves as both the panel's host and its mail host.
 * openExportPanel and mailPhotos load the view first, so the panel exists before they use it. The
 * popup hooks go through the application delegate, and the screen dismisses itself once the panel
 * shows the bars again.
 */
#include "src/Classes/Export/ExportRunScreen.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/ScreenPopup.h"
#include "src/Classes/ZentrixAppDelegate.h"

ExportRunScreen::ExportRunScreen(VideoRecorder::Photos photos) : m_photos(std::move(photos))
{
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

VideoRecorder::Photos ExportRunScreen::lastRun()
{
    const auto groups = PhotoManager::instance().groups();
    // The last group's sub-items; with no groups, an empty list.
    return groups.empty() ? VideoRecorder::Photos{} : groups.back()->subItems();
}

std::shared_ptr<ExportRunScreen> ExportRunScreen::self()
{
    // Downcasts the view controller's shared_from_this, so the screen must already be owned by a
    // shared_ptr when loadView or mailPhotos run.
    return std::static_pointer_cast<ExportRunScreen>(ui::ViewController::shared_from_this());
}

void ExportRunScreen::loadView()
{
    auto view = std::make_shared<ui::View>(Rect{0, 0, 393, 852});
    view->setBackgroundColor(Color::black());
    view->setAccessibilityIdentifier("exportRunScreen");
    auto title = std::make_shared<ui::Label>(Rect{20, 60, 353, 30});
    // With twelve photos the title reads "Export as Video (12)".
    title->setText(localized("Export as Video") + " (" + std::to_string(m_photos.size()) + ")");
    title->setTextColor(Color::white(1, 1));
    view->addSubview(title);
    m_panel = ExportVideoPanel::create({0, 110, 393, 420}, std::shared_ptr<ExportVideoHost>(self()), self());
    view->addSubview(m_panel);
    setView(view);
}

void ExportRunScreen::openExportPanel()
{
    // Reading the view loads it if needed, which builds m_panel; without this step m_panel would
    // still be null.
    view();
    m_panel->performExportVideOperations(m_photos);
}

void ExportRunScreen::mailPhotos(size_t count)
{
    view();
    m_mail = PhotoMail::create(std::shared_ptr<PhotoMailHost>(self()));
    // The count is clamped to the run: asking for 50 of 12 photos mails all 12, and 0 mails an
    // empty list.
    m_mail->performEmailOperations(VideoRecorder::Photos(m_photos.begin(), m_photos.begin() + std::min(count, m_photos.size())));
}

std::filesystem::path ExportRunScreen::lastMovie() const
{
    // Gives an empty path until the panel and its export options both exist.
    return m_panel && m_panel->expOptions() ? m_panel->expOptions()->movieURL() : std::filesystem::path();
}

void ExportRunScreen::showExportPopup()
{
    if (auto* app = ZentrixAppDelegate::current()) {
        app->addPopup(true, localized("Export in Progress"), "", view());
        // The popup's Cancel is shown with the export popup and hidden again before the popup is
        // removed.
        if (app->objScreenPopup()) app->objScreenPopup()->HideButton(false);
    }
}

void ExportRunScreen::hideExportPopup()
{
    if (auto* app = ZentrixAppDelegate::current()) {
        if (app->objScreenPopup()) app->objScreenPopup()->HideButton(true);
        app->removePopup();
    }
}

void ExportRunScreen::setBarsHidden(bool hidden)
{
    // The panel closed (Back, or the restore after the export): the screen goes with it.
    if (!hidden && presentingViewController()) dismissViewController(true);
}

void ExportRunScreen::presentPlayer(std::shared_ptr<ui::ViewController> player) { presentViewController(player, true); }

void ExportRunScreen::openIn(const std::filesystem::path& movie) { zlog::info("movie handed on: ", movie.string()); }

void ExportRunScreen::showPreparing()
{
    if (auto* app = ZentrixAppDelegate::current()) app->addPopup(true, "", localized("Preparing...."), view());
}

void ExportRunScreen::removeShareIndicator()
{
    if (auto* app = ZentrixAppDelegate::current()) app->removePopup();
}

void ExportRunScreen::presentComposer(std::shared_ptr<MailComposeViewController> composer)
{
    // Kept so mailSheet() can hand back the composer after it is presented.
    m_mailSheet = composer;
    presentViewController(composer, true);
}
