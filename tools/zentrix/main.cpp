// The application: zentrix [--device <machine identifier>] [--home <folder>] [--script <file>|-]
// Starts Zentrix headless on the simulated phone; with a script, acts it out and ends (non-zero when a command
// fails); without one, runs until interrupted.

#include "platform/dispatch/Dispatch.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/ui/Application.h"
#include "src/Classes/ZentrixAppDelegate.h"
#include "tools/zentrix/ScriptDriver.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

volatile std::sig_atomic_t interrupted = 0;
void noteSignal(int) { interrupted = 1; }

// The delegate holds the window and the screens; they go while the process's shared services still exist.
void endApplication(ui::Application& application)
{
    application.terminate();
    application.setDelegate(nullptr);
    dispatch::RunLoop::main().drain();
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
        std::signal(SIGINT, noteSignal);
        std::signal(SIGTERM, noteSignal);
        // A signal handler may only set a flag; the loop looks at it.
        auto watch = dispatch::Timer::scheduled(0.2, true, [](dispatch::Timer&) {
            if (interrupted)
                dispatch::RunLoop::main().stop();
        });
        dispatch::RunLoop::main().run();
        watch->invalidate();
        endApplication(application);
        return 0;
    }

    ScriptDriver driver(socialNetwork, launcher::applicationWaits());
    const bool fromInput = *options->script == "-";
    Result<void> done = driver.run(fromInput ? std::cin : file, fromInput ? "<stdin>" : *options->script);
    endApplication(application);
    if (!done)
        return fail(done.error().message);
    for (const std::string& screenshot : driver.screenshots())
        std::printf("screenshot: %s\n", screenshot.c_str());
    return 0;
}
