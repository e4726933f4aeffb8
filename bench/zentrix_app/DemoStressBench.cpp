// The demonstration (scripts/demo.zts, what `make run` acts out) several times at once beside busy loops at three
// times the cores it runs on (fewer where the machine's own load already stands in for some), as on a machine
// loaded many times over: every run must end well, with the counts the README promises whatever the load, its
// photo library holding 28 (the 27 photos and the movie). Prints each run's wall time, the machine's load and the
// whole time; the exit status is non-zero when a run failed or its library holds another count, and the run's
// last lines say why.
//
//   demo_stress_bench [<zentrix executable> [<demo script> [<copies>]]]
//
// Without arguments the executable and the script are found from this program's place in the build folder, and four
// copies run on every core the process may use. In the smoke run ($ZENTRIX_BENCH_SMOKE) two copies and their busy
// loops share two of those cores, so that the check fits beside the other tests.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/MachineLoad.h"
#include "bench/Smoke.h"

namespace {

constexpr int expectedLibrary = 28;
constexpr int loopsPerCore = 3;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The cores the copies and the loops run on: every core this process may use, or its last `wanted` ones.
cpu_set_t chosenCores(int wanted, int& count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("sched_getaffinity");
        std::exit(1);
    }
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    count = 0;
    for (int core = CPU_SETSIZE - 1; core >= 0; --core) {
        if (!CPU_ISSET(core, &allowed) || (wanted > 0 && count == wanted))
            continue;
        CPU_SET(core, &chosen);
        ++count;
    }
    return chosen;
}

// A child process on `cores` that runs `body` and exits with what it answers.
template<class Body>
pid_t start(const cpu_set_t& cores, Body body)
{
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid > 0)
        return pid;
    sched_setaffinity(0, sizeof cores, &cores);
    _exit(body());
}

struct Copy {
    std::filesystem::path folder;
    pid_t pid = -1;
    double started = 0;
    double ended = 0;
    int status = 0;
};

// The last "photo library: ... (N photos)" line the run printed: the count after the demonstration's last step.
std::optional<int> lastLibraryCount(const std::filesystem::path& output)
{
    std::ifstream lines(output);
    static const std::regex reported(R"(^photo library: .* \((\d+) photos\)$)");
    std::optional<int> count;
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, match, reported))
            count = std::stoi(match[1].str());
    return count;
}

// The last lines of a file that are not the application's debugging chatter.
std::vector<std::string> lastLines(const std::filesystem::path& file, size_t wanted)
{
    std::ifstream lines(file);
    std::vector<std::string> kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("zentrix debug:", 0) == 0)
            continue;
        kept.push_back(line);
        if (kept.size() > wanted)
            kept.erase(kept.begin());
    }
    return kept;
}

}

int main(int argc, char** argv)
{
    const bool smoke = benchSmoke();
    // build/<preset>/bench/zentrix_app/demo_stress_bench: the build folder is two up, the checkout four.
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::filesystem::path build = self.parent_path().parent_path().parent_path();
    const std::filesystem::path zentrix = argc > 1 ? argv[1] : build / "tools/zentrix/zentrix";
    const std::filesystem::path script =
        std::filesystem::absolute(argc > 2 ? argv[2] : build.parent_path().parent_path() / "scripts/demo.zts");
    const int copies = argc > 3 ? std::max(1, std::atoi(argv[3])) : smoke ? 2 : 4;
    for (const auto& needed : {zentrix, script}) {
        if (!std::filesystem::exists(needed)) {
            std::fprintf(stderr, "%s is missing\n", needed.c_str());
            return 1;
        }
    }
    int coreCount = 0;
    const cpu_set_t cores = chosenCores(smoke ? 2 : 0, coreCount);
    // The load is what the check needs, not the loops: on a machine already busy (its load average spread over its
    // cores) only the loops it lacks on the chosen cores are added, so a loaded machine is not loaded further.
    const double loadBefore = machineLoad();
    const double loadOnCores =
        loadBefore > 0 ? loadBefore * coreCount / std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)) : 0;
    const int loops = std::max(0, int(std::lround(loopsPerCore * coreCount - loadOnCores)));
    std::printf("the demonstration %d times at once beside %d busy loops on %d cores (load average %.1f)\n", copies,
                loops, coreCount, loadBefore);
    std::fflush(stdout);

    BenchFolder scratch("zentrix-demo-stress");
    std::vector<pid_t> busy;
    for (int i = 0; i < loops; ++i)
        busy.push_back(start(cores, []() -> int {
            for (;;)
                asm volatile("" ::: "memory");
        }));

    const double begun = now();
    std::vector<Copy> runs(static_cast<size_t>(copies));
    for (size_t i = 0; i < runs.size(); ++i) {
        Copy& run = runs[i];
        run.folder = scratch.path() / ("copy-" + std::to_string(i + 1));
        for (const char* part : {"home", "library", "user"})
            std::filesystem::create_directories(run.folder / part);
        run.started = now();
        run.pid = start(cores, [&] {
            // As `make run` and the script tests run it: a home and a photo library of its own, screenshots in its
            // own folder, every wait a guard against a hang only.
            if (chdir(run.folder.c_str()) != 0)
                return 126;
            setenv("HOME", (run.folder / "user").c_str(), 1);
            setenv("ZENTRIX_HOME", (run.folder / "home").c_str(), 1);
            setenv("ZENTRIX_PHOTO_LIBRARY", (run.folder / "library").c_str(), 1);
            setenv("ZENTRIX_WAIT_LIMIT", "600", 1);
            if (!std::freopen((run.folder / "output.txt").c_str(), "w", stdout)
                || !std::freopen((run.folder / "log.txt").c_str(), "w", stderr))
                return 126;
            execl(zentrix.c_str(), zentrix.c_str(), "--home", (run.folder / "home").c_str(), "--script", script.c_str(),
                  static_cast<char*>(nullptr));
            return 127;
        });
    }
    for (size_t left = runs.size(); left > 0; --left) {
        int status = 0;
        const pid_t ended = wait(&status);
        for (Copy& run : runs) {
            if (run.pid == ended) {
                run.ended = now();
                run.status = status;
            }
        }
    }
    const double whole = now() - begun;
    for (pid_t pid : busy)
        kill(pid, SIGKILL);
    for (pid_t pid : busy)
        waitpid(pid, nullptr, 0);

    int failed = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Copy& run = runs[i];
        const bool exited = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
        const std::optional<int> library = lastLibraryCount(run.folder / "output.txt");
        const bool ok = exited && library == expectedLibrary;
        std::printf("copy %zu: %.1f s, %s, %s photos in its library\n", i + 1, run.ended - run.started,
                    exited                      ? "ended well"
                        : WIFEXITED(run.status) ? ("exit status " + std::to_string(WEXITSTATUS(run.status))).c_str()
                                                : "killed",
                    library ? std::to_string(*library).c_str() : "no count of");
        if (ok)
            continue;
        ++failed;
        for (const std::string& line : lastLines(run.folder / "log.txt", 8))
            std::printf("    %s\n", line.c_str());
    }
    std::printf("%d of %d copies ended with %d in their library, in %.1f s in all (load average %.1f)\n",
                copies - failed, copies, expectedLibrary, whole, machineLoad());
    return failed == 0 ? 0 : 1;
}
