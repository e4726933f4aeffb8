/*
 * Script commands for the mail composer, plus a report of where exports ended up. `mail send`
 * finds the unfinished composer presented anywhere, sends it and remembers the file it wrote.
 * `waitfor mail` polls for such a composer. `report` lists the Library's newest movie by
 * modification time, that remembered file, and the last document hand-off, one line each when
 * present.
 */
#include "tools/zentrix/ExportScript.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Paths.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "tools/zentrix/ScriptWaits.h"

#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The mail composer presented on top of any screen, or null.
MailComposeViewController* openMailComposer()
{
    // Walks each visible window's chain of presented controllers from its root and returns the
    // first mail composer whose composer has not finished. Finished sheets still on screen are
    // skipped.
    for (ui::Window* window : ui::Application::shared().visibleWindows())
        for (ui::ViewController* shown = window->rootViewController().get(); shown;
             shown = shown->presentedViewController())
            if (auto* sheet = dynamic_cast<MailComposeViewController*>(shown); sheet && !sheet->composer().isFinished())
                return sheet;
    return nullptr;
}

}

Result<void> ExportScript::mail(const std::string& argument)
{
    // "send" is the only accepted argument; anything else, including an empty string, is an error.
    if (argument != "send")
        return makeError("mail needs send");
    MailComposeViewController* sheet = openMailComposer();
    if (!sheet)
        return makeError("no mail composer is open");
    sheet->composer().send();
    // Recorded after the send for `report`; a second send replaces it.
    m_sentMail = sheet->composer().writtenFile();
    return {};
}

std::optional<Result<void>> ExportScript::waitFor(const std::string& argument)
{
    // Reads "mail [seconds]"; words after the seconds are ignored.
    std::istringstream words(argument);
    std::string state, seconds;
    words >> state >> seconds;
    // Any other state returns none, so another command set may take the wait.
    if (state != "mail")
        return std::nullopt;
    // Without seconds, the shared default limit applies; an unreadable number returns its parse
    // error instead of waiting.
    double limit = scriptwaits::defaultLimitSeconds;
    if (!seconds.empty()) {
        Result<double> given = scriptwaits::number(seconds, "seconds");
        if (!given)
            return given.error();
        limit = *given;
    }
    return scriptwaits::waitUntil([] { return openMailComposer() != nullptr; }, limit,
                                  [] { return "no mail composer opened"; });
}

std::string ExportScript::report() const
{
    std::string lines;
    // The Library is read as the application reads it, following no link: a link in its place, or in a movie's, is
    // not the application's and is not listed.
    fs::path newest;
    // Seconds and nanoseconds compared as a pair: (100, 5) beats (100, 2), which beats (99,
    // 999999999). On a tie, the movie listed first is kept.
    std::pair<time_t, long> newestTime;
    // A Library that cannot be listed counts as empty, so no movie line is written.
    for (const beneath::Entry& entry : beneath::list(paths::library()).valueOr({})) {
        if (!entry.isRegularFile() || fs::path(entry.name).extension() != ".mov")
            continue;
        const fs::path movie = paths::library() / entry.name;
        const Result<struct stat> status = beneath::status(movie);
        // The status is checked again, apart from the listing's own kind, and only a regular file
        // counts.
        if (!status || !S_ISREG(status->st_mode))
            continue;
        const std::pair written(status->st_mtim.tv_sec, status->st_mtim.tv_nsec);
        if (newest.empty() || written > newestTime) {
            newest = movie;
            newestTime = written;
        }
    }
    if (!newest.empty())
        lines += "movie: " + newest.string() + "\n";
    if (!m_sentMail.empty())
        lines += "mail outbox message: " + m_sentMail.string() + "\n";
    if (auto handOff = DocumentInteractionController::lastHandOff())
        lines += "handed on: " + handOff->file.string() + " as " + handOff->uti + "\n";
    return lines;
}
