#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The application as a person starts it, in a process of its own, over a home, a photo library and a user folder
// under `folder` (as the script tests run it). Its script comes a few commands at a time on its standard input, so
// that a test can act between them (send a signal, hold a file); `act` ends each batch with a `report` and waits for
// it, which tells that every command before it has been acted out.
class ApplicationProcess {
public:
    // `environment` holds more variables for it, as "NAME=value", in place of those of the same name set here (with
    // ZENTRIX_HOME among them, its home is that one, as given, rather than the folder's).
    ApplicationProcess(const std::filesystem::path& folder, const std::string& device = {},
                       const std::vector<std::string>& environment = {});
    // A process still running is killed: a test that failed half-way leaves nothing behind.
    ~ApplicationProcess();
    ApplicationProcess(const ApplicationProcess&) = delete;
    ApplicationProcess& operator=(const ApplicationProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Sends `commands` (lines), then `report`, and returns the report once it comes; none when the process ended or
    // gave no report within the hang limit.
    std::optional<std::string> act(const std::string& commands);
    // Sends `commands` without waiting for them.
    void send(const std::string& commands);
    // Ends the script (its input closes), as a script file's end does.
    void endScript();

    struct Ended {
        double seconds;   // from the signal (or the script's end) to the process's exit, in real time
        int status;       // the exit status, or 128 + the signal that killed it
    };
    // Sends SIGTERM, then waits for the process to end; none when it outlives the hang limit (it is killed then).
    std::optional<Ended> terminate();
    // Waits for the process to end by itself.
    std::optional<Ended> waitForEnd();

    // Everything the process wrote to its standard error so far.
    std::string errors() const;

private:
    std::optional<Ended> reap(double startedAt);

    std::filesystem::path m_errors;   // its standard error, a file of its own in the folder
    pid_t m_pid = -1;
    int m_input = -1;     // the script's input
    int m_output = -1;    // the process's standard output
    std::string m_read;   // read from m_output so far
};

// Commands that record a Turbo take of at least 30 frames and open its preview, from the application's start.
inline constexpr char recordTurboAndOpenThePreview[] = "set Key_IsTurboModeOn true\n"
                                                       "waitfor camera\n"
                                                       "tap captureButton\n"
                                                       "waitfor turbo-frames 30 600\n"
                                                       "tap captureButton\n"
                                                       "waitfor turbo-recorded 600\n"
                                                       "tap libraryButton\n"
                                                       "waitfor turbo-preview 600\n";

// The first whole number a report gives after `before` (a regular expression); -1 when there is none.
int64_t numberAfter(const std::string& text, const std::string& before);

// Polls a state that shows only in the files (a movie being written, a record), with only the hang limit.
bool waitForFiles(const std::function<bool()>& holds);
