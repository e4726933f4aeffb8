#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

// The bound of a test's reads of files it wrote itself, whose sizes it knows: far above any of them.
inline constexpr uint64_t kTestFileBytes = uint64_t(1) << 30;

namespace testfiles {

// A test's own file, its folders made on the way (outside the application's writers on purpose: a fixture).
inline void write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::span<const uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}
