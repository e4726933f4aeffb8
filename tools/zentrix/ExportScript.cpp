#include "tools/zentrix/ExportScript.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "tools/zentrix/ScriptWaits.h"

#include <sstream>

namespace fs = std::filesystem;

namespace {

// The mail composer presented on top of any screen, or null.
MailComposeViewController* openMailComposer()
{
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
    if (argument != "send")
        return makeError("mail needs send");
    MailComposeViewController* sheet = openMailComposer();
    if (!sheet)
        return makeError("no mail composer is open");
    sheet->composer().send();
    m_sentMail = sheet->composer().writtenFile();
    return {};
}

std::optional<Result<void>> ExportScript::waitFor(const std::string& argument)
{
    std::istringstream words(argument);
    std::string state, seconds;
    words >> state >> seconds;
    if (state != "mail")
        return std::nullopt;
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
    std::error_code error;
    fs::path newest;
    fs::file_time_type newestTime{};
    for (const auto& entry : fs::directory_iterator(paths::library(), error))
        if (entry.path().extension() == ".mov" && (newest.empty() || entry.last_write_time(error) > newestTime)) {
            newest = entry.path();
            newestTime = entry.last_write_time(error);
        }
    if (!newest.empty())
        lines += "movie: " + newest.string() + "\n";
    if (!m_sentMail.empty())
        lines += "mail outbox message: " + m_sentMail.string() + "\n";
    if (auto handOff = DocumentInteractionController::lastHandOff())
        lines += "handed on: " + handOff->file.string() + " as " + handOff->uti + "\n";
    return lines;
}
