#include "tools/zentrix/ExportScript.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tools/zentrix/ScriptWaits.h"

#include <charconv>
#include <sstream>

namespace {

ui::ViewController* topViewController()
{
    ui::ViewController* top = nullptr;
    for (ui::Window* window : ui::Application::shared().visibleWindows())
        if (window->rootViewController()) top = window->rootViewController().get();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

}

Result<void> ExportScript::run(const std::string& argument)
{
    std::istringstream words(argument);
    std::string what, count;
    words >> what >> count;
    if (what == "movie") {
        ui::ViewController* top = topViewController();
        if (!top) return makeError("no screen to export from");
        m_movieScreen = std::make_shared<ExportRunScreen>(ExportRunScreen::lastRun());
        top->presentViewController(m_movieScreen, true);
        m_movieScreen->openExportPanel();
        return {};
    }
    if (what == "mail") {
        size_t photos = 0;
        auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), photos);
        if (error != std::errc() || end != count.data() + count.size()) return makeError("export mail needs a number of photos");
        ui::ViewController* top = topViewController();
        if (!top) return makeError("no screen to mail from");
        m_mailScreen = std::make_shared<ExportRunScreen>(ExportRunScreen::lastRun());
        top->presentViewController(m_mailScreen, true);
        m_mailScreen->mailPhotos(photos);
        return {};
    }
    if (what == "send") {
        if (!m_mailScreen || !m_mailScreen->mailSheet()) return makeError("no mail is open");
        MailComposer& mail = m_mailScreen->mailSheet()->composer();
        mail.send();
        m_sentMail = mail.writtenFile();
        m_mailScreen->dismissViewController(true);
        return {};
    }
    return makeError("export needs movie, mail <N> or send");
}

std::optional<Result<void>> ExportScript::waitFor(const std::string& argument)
{
    std::istringstream words(argument);
    std::string state, seconds;
    words >> state >> seconds;
    if (state != "movie" && state != "mail") return std::nullopt;
    double limit = scriptwaits::defaultLimitSeconds;
    if (!seconds.empty()) {
        auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), limit);
        if (error != std::errc() || end != seconds.data() + seconds.size()) return makeError("\"" + seconds + "\" is not a number of seconds");
    }
    const bool movie = state == "movie";
    if (!(movie ? m_movieScreen : m_mailScreen)) return makeError("no " + state + " was started");
    const bool reached = dispatch::RunLoop::main().runUntil(
        [&] { return movie ? !m_movieScreen->lastMovie().empty() : m_mailScreen->mailSheet() != nullptr; }, limit);
    if (!reached) return makeError(movie ? "the movie is not finished" : "the mail composer did not open");
    return Result<void>();
}

std::string ExportScript::report() const
{
    std::string lines;
    if (m_movieScreen && !m_movieScreen->lastMovie().empty()) lines += "movie: " + m_movieScreen->lastMovie().string() + "\n";
    if (!m_sentMail.empty()) lines += "mail outbox message: " + m_sentMail.string() + "\n";
    return lines;
}
