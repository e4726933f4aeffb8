/*
 * Runs the built application in a child process, with pipes to its standard input and output and
 * its standard error sent to a file. The constructor builds the argument and environment lists,
 * then forks and execs. act writes a batch of commands plus "report" and reads standard output
 * into m_read until the report's last line arrives. terminate and waitForEnd reap the child within
 * the hang limit and drain its output meanwhile. The destructor closes the input, kills anything
 * still running and reaps it.
 */
#include "tests/zentrix_app/ApplicationProcess.h"

#include "tests/support/HangLimit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Uses the steady clock, so deadlines don't move when the wall clock is set.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The application built beside this test binary (build/<preset>/tests/zentrix_app/ and build/<preset>/tools/zentrix/).
fs::path applicationPath()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tools" / "zentrix"
        / "zentrix";
}

// The name of a variable given as "NAME=value", with its "=".
std::string nameOf(const std::string& variable) { return variable.substr(0, variable.find('=') + 1); }

// The name passed must include its "="; a variable with no "=" has an empty name, since npos + 1
// wraps to 0.
bool names(const std::vector<std::string>& variables, const std::string& name)
{
    return std::any_of(variables.begin(), variables.end(),
                       [&](const std::string& variable) { return nameOf(variable) == name; });
}

// This process's environment with the application's folders and the least limit of its waits set, as the script
// runner sets them, and `more` in place of any of the same name.
std::vector<std::string> environmentFor(const fs::path& folder, const std::vector<std::string>& more)
{
    // The wait limit is rounded up to whole seconds, so 2.1 becomes 3.
    std::vector<std::string> variables{
        "HOME=" + (folder / "user").string(),
        "ZENTRIX_HOME=" + (folder / "home").string(),
        "ZENTRIX_PHOTO_LIBRARY=" + (folder / "library").string(),
        "ZENTRIX_WAIT_LIMIT=" + std::to_string(int64_t(std::ceil(applicationWaitLimitHere()))),
    };
    // The order of steps sets precedence: `more` over these defaults, and both over anything
    // inherited from environ.
    std::erase_if(variables, [&](const std::string& variable) { return names(more, nameOf(variable)); });
    variables.insert(variables.end(), more.begin(), more.end());
    for (char** variable = environ; *variable; ++variable)
        if (!names(variables, nameOf(*variable)))
            variables.push_back(*variable);
    return variables;
}

// A file of its own for each process's standard error, several of them sharing a folder.
fs::path errorsFileIn(const fs::path& folder)
{
    // One counter serves the whole test process, so the files are errors.log, then errors-2.log
    // and so on, even in a new folder.
    static std::atomic<int> made = 0;
    const int number = ++made;
    return folder / (number == 1 ? std::string("errors.log") : "errors-" + std::to_string(number) + ".log");
}

// The pointers go into the strings' own buffers, with the null end that execve needs; they stay
// valid only while `strings` lives unchanged.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}

ApplicationProcess::ApplicationProcess(const fs::path& folder, const std::string& device,
                                       const std::vector<std::string>& more)
    : m_errors(errorsFileIn(folder))
{
    for (const char* name : {"home", "library", "user"})
        fs::create_directories(folder / name);
    std::vector<std::string> arguments{applicationPath().string(), "--script", "-"};
    // Each insert goes after the path, so with both set the order is {path, --device, d, --home,
    // h, --script, -}.
    if (!names(more, "ZENTRIX_HOME="))
        arguments.insert(arguments.begin() + 1, {"--home", (folder / "home").string()});
    if (!device.empty())
        arguments.insert(arguments.begin() + 1, {"--device", device});
    std::vector<std::string> environment = environmentFor(folder, more);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    // Everything the child needs is built before fork, so the child only opens, dups, changes
    // directory and execs.
    const std::string errorsPath = m_errors.string();

    int input[2], output[2];
    // With O_CLOEXEC no pipe end leaks into other children, while the dup2 copies in the child
    // stay open across exec. If a pipe fails, m_pid stays -1 and started() is false.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec: this process has other threads.
        const int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors < 0 || ::dup2(input[0], STDIN_FILENO) < 0 || ::dup2(output[1], STDOUT_FILENO) < 0
            || ::dup2(errors, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    // The parent closes the child's pipe ends, so a read gets end-of-file once the child's output
    // closes.
    m_input = input[1];
    m_output = output[0];
}

ApplicationProcess::~ApplicationProcess()
{
    // Closing the input first ends the script before the SIGKILL.
    if (m_input >= 0)
        ::close(m_input);
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0)
        ::close(m_output);
}

void ApplicationProcess::send(const std::string& commands)
{
    // SIGPIPE is ignored for the whole process, so writing to a child that has ended returns an
    // error rather than killing the test.
    std::signal(SIGPIPE, SIG_IGN);   // a process that has ended reads nothing more: its end shows in act()
    // The loop carries on after partial writes and stops on an error or once the input has been
    // closed.
    for (size_t written = 0; m_input >= 0 && written < commands.size();) {
        const ssize_t count = ::write(m_input, commands.data() + written, commands.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += size_t(count);
    }
}

std::optional<std::string> ApplicationProcess::act(const std::string& commands)
{
    // Only output that arrives after this call counts toward this report.
    const size_t from = m_read.size();
    send(commands + "report\n");
    constexpr char reportEnd[] = "photo library: ";
    const double giveUpAt = now() + applicationWaitLimitHere();
    for (;;) {
        const size_t mark = m_read.find(reportEnd, from);
        if (mark != std::string::npos) {
            const size_t lineEnd = m_read.find('\n', mark);
            if (lineEnd != std::string::npos)
                return m_read.substr(from, lineEnd + 1 - from);
        }
        pollfd readable{m_output, POLLIN, 0};
        // The wait is bounded by the time left before the hang limit.
        const int ready = ::poll(&readable, 1, int((giveUpAt - now()) * 1000));
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[4096];
        // A timeout (ready == 0) reads nothing, so it returns none just as end-of-file does.
        const ssize_t count = ready > 0 ? ::read(m_output, buffer, sizeof buffer) : 0;
        if (count <= 0)
            return std::nullopt;   // the process ended, or the hang limit passed
        m_read.append(buffer, size_t(count));
    }
}

void ApplicationProcess::endScript()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

std::optional<ApplicationProcess::Ended> ApplicationProcess::terminate()
{
    const double signalled = now();
    ::kill(m_pid, SIGTERM);
    return reap(signalled);
}

std::optional<ApplicationProcess::Ended> ApplicationProcess::waitForEnd() { return reap(now()); }

std::optional<ApplicationProcess::Ended> ApplicationProcess::reap(double startedAt)
{
    // The process's output is drained meanwhile, so that a full pipe never holds it.
    const double giveUpAt = startedAt + applicationWaitLimitHere();
    while (now() < giveUpAt) {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            m_pid = -1;
            // The exit code for a normal exit, or 128 plus the signal: 143 for SIGTERM (15) and
            // 137 for SIGKILL (9).
            return Ended{now() - startedAt, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
        }
        pollfd readable{m_output, POLLIN, 0};
        ssize_t count = 0;
        char buffer[4096];
        // Output is read while any is ready. On hangup with nothing read the pipe is closed, and
        // from then on each turn just sleeps 20 ms.
        if (m_output >= 0 && ::poll(&readable, 1, 20) > 0 && (count = ::read(m_output, buffer, sizeof buffer)) > 0)
            m_read.append(buffer, size_t(count));
        else if (count == 0 && m_output >= 0 && (readable.revents & POLLHUP)) {
            ::close(m_output);   // the output has closed: only the exit is left to wait for
            m_output = -1;
        } else if (m_output < 0) {
            ::poll(nullptr, 0, 20);
        }
    }
    // On timeout m_pid is kept, so the destructor's SIGKILL ends the process.
    return std::nullopt;
}

std::string ApplicationProcess::errors() const
{
    std::string text;
    if (FILE* file = std::fopen(m_errors.c_str(), "r")) {
        // The cap is 4 << 20 = 4,194,304 bytes; the text may pass it by up to one buffer before
        // the loop stops.
        constexpr size_t mostRead = size_t(4) << 20;   // far more than a quit logs
        char buffer[4096];
        for (size_t count; text.size() < mostRead && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, count);
        std::fclose(file);
    }
    return text;
}

int64_t numberAfter(const std::string& text, const std::string& before)
{
    std::smatch found;
    // `before` is a regular expression; for "photos 12" with before "photos " the captured digits
    // give 12.
    if (!std::regex_search(text, found, std::regex(before + "([0-9]+)")))
        return -1;
    return std::stoll(found[1]);
}

bool waitForFiles(const std::function<bool()>& holds)
{
    // The state is checked before each deadline test, so one that already holds returns at once;
    // otherwise it is checked every 20 ms.
    const double giveUpAt = now() + applicationWaitLimitHere();
    while (!holds()) {
        if (now() > giveUpAt)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
