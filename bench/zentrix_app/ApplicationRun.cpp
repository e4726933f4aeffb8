/*
 * Runs the application in a child process for whole-program benchmarks and gathers its figures.
 * runApplication makes the folder's home, library and user parts, writes the script beside them,
 * forks, points the child's environment and standard streams into the folder and execs the
 * application. The parent waits with wait4 to take wall time, processor time and peak resident
 * size, and a failed run's reason comes from lastLine over its log. The other helpers find the
 * application, count runs, print the heading and verdicts, measure disk use and build the camera
 * settings script.
 */
#include "bench/zentrix_app/ApplicationRun.h"

#include "bench/MachineLoad.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Lines starting "zentrix debug:" and empty lines are passed over; the result is empty when no
// other line exists or the file cannot be opened.
std::string lastLine(const fs::path& file)
{
    std::ifstream lines(file);
    std::string last;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.rfind("zentrix debug:", 0) != 0)
            last = line;
    return last;
}

}

fs::path applicationToRun(int argc, char** argv)
{
    // Resolved so that climbing three parents from the benchmark's own executable reaches the
    // build folder.
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path zentrix =
        argc > 1 ? fs::absolute(argv[1]) : self.parent_path().parent_path().parent_path() / "tools/zentrix/zentrix";
    if (fs::exists(zentrix))
        return zentrix;
    std::fprintf(stderr, "%s is missing\n", zentrix.c_str());
    return {};
}

double bytesOnDisk(const fs::path& folder)
{
    std::set<std::pair<dev_t, ino_t>> seen;
    double bytes = 0;
    std::error_code error;
    // An error ends the walk quietly, leaving the bytes counted so far.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat status;
        // lstat does not follow links, so symbolic links add nothing, and the (device, inode) set
        // counts a hard-linked file once; st_blocks is in 512-byte units, so 8 blocks count 4096
        // bytes.
        if (::lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && seen.insert({status.st_dev, status.st_ino}).second)
            bytes += double(status.st_blocks) * 512;
    }
    return bytes;
}

// A second argument of "0" or junk still gives one run, through std::max.
int runsAsked(int argc, char** argv, bool smoke) { return argc > 2 ? std::max(1, std::atoi(argv[2])) : smoke ? 1 : 3; }

void printRunsHeading(const char* measured, const char* figure, int runs, bool smoke)
{
    std::printf("%s, %d run%s a %s, each in a process of its own (load average %.1f)%s\n", measured, runs,
                runs == 1 ? "" : "s", figure, machineLoad(),
                smoke ? "; smoke run at 1.2 MP, its figures mean nothing" : "");
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

ApplicationRun runApplication(const fs::path& zentrix, const fs::path& folder, const std::string& script,
                              const std::string& device)
{
    for (const char* part : {"home", "library", "user"})
        fs::create_directories(folder / part);
    const fs::path scriptFile = folder / "run.zts";
    std::ofstream(scriptFile) << script;
    ApplicationRun run;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        run.why = "cannot start the application";
        return run;
    }
    if (pid == 0) {
        // 126 marks a failure to set the child up and 127 an exec that did not happen; either
        // makes run.ok false.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        setenv("HOME", (folder / "user").c_str(), 1);
        setenv("ZENTRIX_PHOTO_LIBRARY", (folder / "library").c_str(), 1);
        setenv("ZENTRIX_WAIT_LIMIT", "600", 1);
        if (!std::freopen((folder / "output.txt").c_str(), "w", stdout)
            || !std::freopen((folder / "log.txt").c_str(), "w", stderr))
            _exit(126);
        execl(zentrix.c_str(), zentrix.c_str(), "--device", device.c_str(), "--home", (folder / "home").c_str(),
              "--script", scriptFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        run.why = "lost the application's process";
        return run;
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // User and system parts are summed: 1 s 600000 µs and 0 s 500000 µs give 2.1 s.
    run.processor = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // ru_maxrss is in kilobytes on Linux, hence the factor of 1024.
    run.peak = double(usage.ru_maxrss) * 1024;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok)
        run.why =
            WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : lastLine(folder / "log.txt");
    return run;
}

std::string cameraSettingsScript(int resolutionScale, bool raw)
{
    return "set SHOOTING_MODE 2\nset TIMERKEY 0\nset isAutoOnFromControlCenter false\nset RESOLUTIONSCALE "
        + std::to_string(resolutionScale) + "\nset RESOLUTIONCHANGED 1\nset Key_IsRawPhotosOn "
        + (raw ? "true" : "false") + "\ntap settingsButton\nwaitfor view settings-table\ntap settings-done\n"
        + "waitfor view captureButton\n";
}
