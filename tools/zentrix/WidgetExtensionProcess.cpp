/*
 * Starts the widget extension as a child process with the given arguments and returns what it
 * printed on standard output once it exits with status 0. The child inherits this process's
 * environment with ZENTRIX_HOME set to the current home. The main run loop keeps running while the
 * output is read and while the child is awaited, so the application goes on working meanwhile.
 */
#include "tools/zentrix/WidgetExtensionProcess.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The most of the extension's answer kept.
constexpr size_t longestAnswer = size_t(16) << 20;

// A non-empty ZENTRIX_WIDGET_EXTENSION wins; otherwise the path built in.
std::string extensionPath()
{
    if (const char* named = std::getenv("ZENTRIX_WIDGET_EXTENSION"); named && *named)
        return named;
    return ZENTRIX_WIDGET_EXTENSION;
}

}

Result<std::string> runWidgetExtension(const std::vector<std::string>& arguments)
{
    const std::string program = extensionPath();
    // The current home goes first and any inherited ZENTRIX_HOME (13 characters with its '=') is
    // skipped, so the child sees exactly one.
    std::vector<std::string> environment = {"ZENTRIX_HOME=" + paths::home().string()};
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "ZENTRIX_HOME=", 13) != 0)
            environment.emplace_back(*entry);
    // argv and envp point into `program`, `arguments` and `environment`, which must outlive
    // posix_spawn.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return makeError(std::string("cannot start the widget extension: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Closing our copy of the write end lets read return 0 once the child's copy closes; kept
    // open, the loop would never end.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return makeError("cannot start the widget extension " + program + ": " + std::strerror(spawned));
    }
    // The application runs while the extension works, as the phone's would: a signal is answered meanwhile. What
    // the extension prints is read as it comes, up to a bound far above any answer of its.
    std::string answer;
    char buffer[4096];
    for (;;) {
        const int fd = output[0];
        dispatch::RunLoop::main().runUntil(
            [fd] {
                pollfd readable{fd, POLLIN, 0};
                return ::poll(&readable, 1, 0) != 0;
            },
            -1);
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Past the bound the pipe is still drained, so a child writing more never blocks on a full
        // pipe.
        if (answer.size() < longestAnswer)
            answer.append(buffer, std::min(size_t(got), longestAnswer - answer.size()));
    }
    close(output[0]);
    int status = 0;
    dispatch::RunLoop::main().runUntil(
        [child, &status] {
            pid_t ended;
            // WNOHANG gives 0 while the child still runs.
            while ((ended = waitpid(child, &status, WNOHANG)) < 0 && errno == EINTR) {}
            return ended != 0;
        },
        -1);
    // A signal or a non-zero exit discards whatever was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return makeError("the widget extension refused: " + program + " failed");
    return answer;
}
