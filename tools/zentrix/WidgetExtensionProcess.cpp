#include "tools/zentrix/WidgetExtensionProcess.h"

#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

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
    std::vector<std::string> environment = {"ZENTRIX_HOME=" + paths::home().string()};
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "ZENTRIX_HOME=", 13) != 0)
            environment.emplace_back(*entry);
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
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return makeError("cannot start the widget extension " + program + ": " + std::strerror(spawned));
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        answer.append(buffer, size_t(got));
    }
    close(output[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return makeError("the widget extension refused: " + program + " failed");
    return answer;
}
