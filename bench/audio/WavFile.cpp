/*
 * Reads and writes 16-bit PCM WAV files in little-endian RIFF form: read walks the chunks after
 * the 12-byte header, takes the format from "fmt " and returns at the first "data" chunk; write
 * emits a fixed 44-byte header and then the samples. Samples are copied byte for byte, so they
 * match memory order only on a little-endian host.
 */
#include "bench/audio/WavFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

uint32_t le32(const unsigned char* p)
{
    // Bytes 10 27 00 00 give 0x2710, 10000.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

void put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

}

std::optional<WavFile> WavFile::read(const std::string& path)
{
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    unsigned char header[12];
    if (!file || std::fread(header, 1, 12, file.get()) != 12 || std::memcmp(header, "RIFF", 4) != 0
        || std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavFile wav;
    int bits = 0;
    unsigned char chunk[8];
    while (std::fread(chunk, 1, 8, file.get()) == 8) {
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[64];
            // Between 16 bytes, enough to reach the bit depth at offset 14, and the 64-byte
            // buffer.
            if (size < 16 || size > sizeof fmt || std::fread(fmt, 1, size, file.get()) != size)
                return std::nullopt;
            wav.channels = le16(fmt + 2);
            wav.rate = int(le32(fmt + 4));
            bits = le16(fmt + 14);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk before any fmt chunk fails here, as `bits` is still 0.
            if (bits != 16 || wav.channels == 0)
                return std::nullopt;
            // An odd trailing byte is dropped; a short read fails.
            wav.samples.resize(size / 2);
            if (std::fread(wav.samples.data(), 2, wav.samples.size(), file.get()) != wav.samples.size())
                return std::nullopt;
            return wav;
        } else if (std::fseek(file.get(), long(size + (size & 1)), SEEK_CUR) != 0) {
            return std::nullopt;
        }
    }
    // Reached at end of file when no data chunk was found.
    return std::nullopt;
}

bool WavFile::write(const std::string& path) const
{
    File file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    unsigned char header[44];
    std::memcpy(header, "RIFF", 4);
    // Counts every byte after these first eight: 36 of header plus the data.
    put32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);
    put16(header + 22, uint16_t(channels));
    put32(header + 24, uint32_t(rate));
    // Bytes per second: 44100 stereo gives 176400.
    put32(header + 28, uint32_t(rate * channels * 2));
    put16(header + 32, uint16_t(channels * 2));
    put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, dataBytes);
    return std::fwrite(header, 1, sizeof header, file.get()) == sizeof header
        && std::fwrite(samples.data(), 2, samples.size(), file.get()) == samples.size();
}
