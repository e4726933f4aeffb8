#pragma once
#include <filesystem>
#include <string>

// One run of the application with a script, in a child process of its own as the script tests run it: in `folder`,
// whose "home", "library" and "user" are its home, its photo library and $HOME, every wait a guard against a hang.
// What a benchmark of the whole program measures of it.
struct ApplicationRun {
    bool ok = false;        // the script ran to its end
    double wall = 0;        // seconds
    double processor = 0;   // seconds, user and system
    double peak = 0;        // bytes resident at most (wait4's ru_maxrss)
    std::string why;        // what a failed run printed last
};

// The application a benchmark runs: the first argument when given, else the one built beside the benchmark
// (build/<preset>/bench/zentrix_app/<benchmark>: the build folder is two up). Empty, said on the standard error, when
// it is missing.
std::filesystem::path applicationToRun(int argc, char** argv);

// How many runs each figure is taken over: the second argument when given, else one in a smoke run and three.
int runsAsked(int argc, char** argv, bool smoke);

// The line that opens a benchmark's figures: what is measured, how many runs each `figure` takes, each in a process
// of its own, the machine's load, and that a smoke run's figures (at 1.2 MP) mean nothing.
void printRunsHeading(const char* measured, const char* figure, int runs, bool smoke);

// An aim's verdict as the figures' tables print it.
const char* verdict(bool met);

ApplicationRun runApplication(const std::filesystem::path& zentrix, const std::filesystem::path& folder,
                              const std::string& script, const std::string& device);

// The bytes the files under `folder` take on the disk, each file once however many names it has.
double bytesOnDisk(const std::filesystem::path& folder);

// The script lines that set the camera as Settings' close hands it to the capture screen: the rear resolution
// ("RESOLUTIONSCALE": 0 is 1.2 MP, 3 is 12 MP, 4 is 48 MP) and RAW, single shots without a timer.
std::string cameraSettingsScript(int resolutionScale, bool raw);
