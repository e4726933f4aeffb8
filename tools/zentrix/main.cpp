// The application: zentrix [--device <machine identifier>] [--home <folder>] [--script <file>|-]
// Starts Zentrix headless on the simulated phone; with a script, acts it out and ends (non-zero when a command
// fails, 143 when SIGINT or SIGTERM ended it first); without one, runs until interrupted.

#include "platform/dispatch/Dispatch.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "tools/zentrix/ScriptDriver.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>

namespace {

volatile std::sig_atomic_t interrupted = 0;
void noteSignal(int) { interrupted = 1; }

// The delegate holds the window and the screens; they go while the process's shared services still exist. So
// does the work they handed to other threads: the photo library's writes and the global queues' blocks end
// here, not in the process's exit, where what they reach may already be destroyed.
void endApplication(ui::Application& application)
{
    application.terminate();
    application.setDelegate(nullptr);
    dispatch::RunLoop::main().drain();
    photos::PhotoLibrary::sharedPhotoLibrary().waitForChangesUnderWay();
    dispatch::shutDownGlobalQueues();
    dispatch::RunLoop::main().drain();
}

// A signal handler may only set a flag; a timer on the main run loop looks at it.
std::shared_ptr<dispatch::Timer> watchForSignals(std::function<void()> onSignal)
{
    std::signal(SIGINT, noteSignal);
    std::signal(SIGTERM, noteSignal);
    return dispatch::Timer::scheduled(0.2, true, [onSignal = std::move(onSignal)](dispatch::Timer& timer) {
        if (!interrupted)
            return;
        timer.invalidate();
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
        auto watch = watchForSignals([] { dispatch::RunLoop::main().stop(); });
        dispatch::RunLoop::main().run();
        watch->invalidate();
        endApplication(application);
        return 0;
    }

    // A signal ends a script where it stands, but the application in order, as a quit does: a run is stopped,
    // its photos stored, and an auto-save finished or kept for the next start.
    auto watch = watchForSignals([&application] {
        std::fprintf(stderr, "zentrix: the script is ended by a signal\n");
        endApplication(application);
        std::fflush(nullptr);
        std::exit(128 + SIGTERM);
    });
    ScriptDriver driver(socialNetwork, launcher::applicationWaits());
    const bool fromInput = *options->script == "-";
    Result<void> done = driver.run(fromInput ? std::cin : file, fromInput ? "<stdin>" : *options->script);
    watch->invalidate();
    endApplication(application);
    if (!done)
        return fail(done.error().message);
    for (const std::string& screenshot : driver.screenshots())
        std::printf("screenshot: %s\n", screenshot.c_str());
    return 0;
}
