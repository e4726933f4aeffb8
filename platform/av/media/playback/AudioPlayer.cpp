#include "platform/av/media/playback/AudioPlayer.h"

#include "platform/foundation/FileUtil.h"

#include <cstring>
#include <fstream>

namespace av {

namespace {

uint32_t little32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t little16(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint16_t(b[0] | b[1] << 8);
}

constexpr uint16_t formatPCM = 1;

}

Result<std::shared_ptr<AudioPlayer>> AudioPlayer::createWithContentsOfFile(const std::filesystem::path& path)
{
    // Asked first without waiting: the stream's own open would wait on a pipe in the file's place.
    if (auto regular = files::openRegularFile(path); !regular)
        return makeError("no sound file at " + path.filename().string() + ": " + regular.error().message);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return makeError("no sound file at " + path.filename().string());
    char riff[12];
    if (!file.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return makeError(path.filename().string() + " is not a WAVE file");

    auto player = std::shared_ptr<AudioPlayer>(new AudioPlayer());
    player->m_path = path;
    bool haveFormat = false;
    char header[8];
    // Chunks follow one another, each padded to an even length; the samples are in "data", after "fmt ".
    while (file.read(header, sizeof header)) {
        const uint32_t size = little32(header + 4);
        const std::streamoff start = file.tellg();
        if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16) {
            char format[16];
            if (!file.read(format, sizeof format))
                break;
            player->m_channels = little16(format + 2);
            player->m_sampleRate = int(little32(format + 4));
            player->m_bitsPerSample = little16(format + 14);
            haveFormat = little16(format) == formatPCM && player->m_channels > 0 && player->m_sampleRate > 0
                && player->m_bitsPerSample >= 8 && player->m_bitsPerSample <= 32 && player->m_bitsPerSample % 8 == 0;
            if (!haveFormat)
                return makeError(path.filename().string() + " is not PCM sound");
        } else if (std::memcmp(header, "data", 4) == 0 && haveFormat) {
            player->m_dataOffset = uint64_t(start);
            player->m_dataSize = size;
            file.seekg(0, std::ios::end);
            if (uint64_t(file.tellg()) < player->m_dataOffset + size || size == 0)
                return makeError(path.filename().string() + " is cut short or holds no sound");
            return player;
        }
        file.clear();
        file.seekg(start + std::streamoff(size + (size & 1)));
    }
    return makeError(path.filename().string() + " has no sound in it");
}

double AudioPlayer::duration() const
{
    const uint64_t frameBytes = uint64_t(m_channels) * uint64_t(m_bitsPerSample / 8);
    return double(m_dataSize / frameBytes) / m_sampleRate;
}

bool AudioPlayer::prepareToPlay()
{
    if (isPrepared())
        return true;
    if (!files::openRegularFile(m_path))
        return false;
    std::ifstream file(m_path, std::ios::binary);
    std::vector<uint8_t> samples(m_dataSize);
    if (!file.seekg(std::streamoff(m_dataOffset))
        || !file.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size())))
        return false;
    m_samples = std::move(samples);
    return true;
}

void AudioPlayer::stop()
{
    m_samples.clear();
    m_samples.shrink_to_fit();
}

}
