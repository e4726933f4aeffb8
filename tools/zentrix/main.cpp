// The application: zentrix [--device <machine identifier>] [--home <folder>] [--script <file>|-]
// Starts Zentrix headless on the simulated phone; with a script, acts it out and ends (non-zero when a command
// fails, 143 when SIGINT or SIGTERM ended it first); without one, runs until interrupted. On a home another copy runs
// on it ends at once with status 1, saying which process holds the home.

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/HomeLock.h"
#include "platform/foundation/Paths.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "tools/zentrix/QuitWatchdog.h"
#include "tools/zentrix/ScriptDriver.h"
#include "tools/zentrix/ScriptInput.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t interrupted = 0;
void noteSignal(int)
{
    interrupted = 1;
    quitwatchdog::noteSignal();
}

// Set (to anything) in the environment, a quit waits for ever once it has begun, as one held by a wait without a
// bound would: the tests of the watchdog hold a quit so.
constexpr char quitHangsVariable[] = "ZENTRIX_TEST_QUIT_HANGS";

// Ends the application (see launcher::endApplication) and says with what status the process ends. When the
// quit's allowance ran out first, the process ends here and now: the writes and blocks still running use the
// process's shared services, which an ordinary exit would destroy under them.
int quit(ui::Application& application, int status)
{
    quitwatchdog::noteQuit(status);
    if (std::getenv(quitHangsVariable)) {
        std::fprintf(stderr, "zentrix: the quit hangs for good (%s)\n", quitHangsVariable);
        for (;;)
            ::pause();
    }
    if (!launcher::endApplication(application)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

// A signal handler may only set a flag (and note the time for the watchdog, waking it); a timer on the main run
// loop looks at it.
std::shared_ptr<dispatch::Timer> watchForSignals(std::function<void()> onSignal)
{
    std::signal(SIGINT, noteSignal);
    std::signal(SIGTERM, noteSignal);
    return dispatch::Timer::scheduled(0.2, true, [onSignal = std::move(onSignal)](dispatch::Timer& timer) {
        if (!interrupted)
            return;
        timer.invalidate();
        ui::Application::shared().startQuitClock(quitwatchdog::quitBegan());
        onSignal();
    });
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "zentrix: %s\n", message.c_str());
    return 1;
}

}

int main(int argc, char** argv)
{
    Result<LaunchOptions> options = launcher::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(stderr, "zentrix: %s\n%s", options.error().message.c_str(), launcher::usage().c_str());
        return 2;
    }
    if (Result<void> prepared = launcher::prepareProcess(*options); !prepared)
        return fail(prepared.error().message);
    // A file that may not grow further (a file size limit) makes its write fail, which the application reports,
    // instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);

    // One home, one application: a copy started on a home another holds ends before anything of it is made, for
    // the application's parts set up their folders in the home as they are made. The launch shares this hold.
    Result<std::shared_ptr<HomeLock>> home = HomeLock::take(paths::home());
    if (!home)
        return fail(home.error().message + ": this copy ends without touching it");

    std::ifstream file;
    if (options->script && *options->script != "-") {
        file.open(*options->script);
        if (!file)
            return fail("cannot read the script " + *options->script);
    }

    ui::Application& application = ui::Application::shared();
    auto socialNetwork = std::make_shared<SimulatedSocialNetwork>();
    application.setOwnURLScheme(ZentrixAppDelegate::urlScheme, ZentrixAppDelegate::bundleIdentifier);
    application.setDelegate(launcher::makeApplicationDelegate(socialNetwork, *options));
    if (!application.launch())
        return fail("the application did not finish launching");

    if (!options->script) {
        quitwatchdog::start(0);
        auto watch = watchForSignals([] { dispatch::RunLoop::main().stop(); });
        dispatch::RunLoop::main().run();
        watch->invalidate();
        return quit(application, 0);
    }

    // A signal ends a script where it stands, but the application in order, as a quit does: a run is stopped,
    // its photos stored, and an auto-save finished or kept for the next start.
    quitwatchdog::start(128 + SIGTERM);
    auto watch = watchForSignals([&application] {
        std::fprintf(stderr, "zentrix: the script is ended by a signal\n");
        const int status = quit(application, 128 + SIGTERM);
        std::fflush(nullptr);
        std::exit(status);
    });
    ScriptDriver driver(socialNetwork, launcher::applicationWaits());
    Result<void> done;
    if (*options->script == "-") {
        // Read as it comes, with the application running meanwhile: a signal is answered while the script's writer
        // has not sent its next line.
        ScriptInput input(STDIN_FILENO);
        done = driver.run([&input] { return input.nextLine(); }, "<stdin>");
    } else {
        done = driver.run(file, *options->script);
    }
    watch->invalidate();
    if (!done) {
        std::fprintf(stderr, "zentrix: %s\n", done.error().message.c_str());
        std::fflush(nullptr);
        return quit(application, 1);
    }
    for (const std::string& screenshot : driver.screenshots())
        std::printf("screenshot: %s\n", screenshot.c_str());
    std::fflush(nullptr);
    return quit(application, 0);
}
