#pragma once
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of this run's own, made fresh by mkdtemp in `parent` (the system's temporary folder unless given) and
// removed with everything in it when it goes, early returns included: two checkouts running the benchmarks at
// once, or a timed run beside a smoke run, never write into the same folder. A run that cannot make it says why
// and exits.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& prefix,
                         const std::filesystem::path& parent = std::filesystem::temp_directory_path())
    {
        std::string pattern = (parent / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a folder in %s: %s\n", parent.c_str(), std::strerror(errno));
            std::exit(1);
        }
        m_path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
