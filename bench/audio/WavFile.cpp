#include "bench/audio/WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

uint32_t le32(const char* p)
{
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16
        | uint32_t(uint8_t(p[3])) << 24;
}

uint16_t le16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }

void put32(std::ofstream& out, uint32_t v)
{
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

void put16(std::ofstream& out, uint16_t v)
{
    char b[2] = {char(v), char(v >> 8)};
    out.write(b, 2);
}

}

std::optional<WavFile> WavFile::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[12];
    if (!in.read(header, 12) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavFile wav;
    int bits = 0;
    char chunk[8];
    while (in.read(chunk, 8)) {
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::vector<char> fmt(size);
            if (size < 16 || !in.read(fmt.data(), size))
                return std::nullopt;
            wav.channels = le16(fmt.data() + 2);
            wav.rate = int(le32(fmt.data() + 4));
            bits = le16(fmt.data() + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (bits != 16 || wav.channels == 0)
                return std::nullopt;
            wav.samples.resize(size / 2);
            in.read(reinterpret_cast<char*>(wav.samples.data()), std::streamsize(wav.samples.size() * 2));
            return wav;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

bool WavFile::write(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, uint16_t(channels));
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate * channels * 2));
    put16(out, uint16_t(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(dataBytes));
    return bool(out);
}
