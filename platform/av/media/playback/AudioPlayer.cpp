/*
 * Checks a RIFF WAVE file when the player is created and records its PCM format and where its
 * sample data lies, then reads exactly that byte range into memory in prepareToPlay and frees it
 * in stop. All reads are positioned reads on a descriptor, and header fields are put together byte
 * by byte, so the result does not depend on host byte order or alignment. duration comes from the
 * recorded data size and format, so it needs no samples in memory.
 */
#include "platform/av/media/playback/AudioPlayer.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PositionedRead.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace av {

namespace {

uint32_t little32(const char* bytes)
{
    // The cast to unsigned char keeps bytes above 0x7F from sign-extending. For example, bytes 10
    // 27 00 00 (hex) give 0x2710, which is 10000.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t little16(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint16_t(b[0] | b[1] << 8);
}

constexpr uint16_t formatPCM = 1;

// Reads `bytes` bytes at `at` of the open `file`: false when it holds fewer.
bool readAt(int file, uint64_t at, void* buffer, size_t bytes)
{
    // Any count other than `bytes` counts as failure, so a file that ends early reads as false
    // rather than as a partial buffer.
    return files::readAt(file, at, buffer, bytes) == bytes;
}

}

Result<std::shared_ptr<AudioPlayer>> AudioPlayer::createWithContentsOfFile(const std::filesystem::path& path)
{
    // Opened once without waiting (a pipe in the file's place is refused) and read as what was opened.
    Result<files::FileDescriptor> opened = files::openRegularFile(path);
    if (!opened)
        return makeError("no sound file at " + path.filename().string() + ": " + opened.error().message);
    const int file = opened->get();
    struct stat status;
    // The size comes from the open descriptor, so it belongs to the same file that is read below
    // and not to whatever is at the path later.
    if (::fstat(file, &status) != 0)
        return makeError("no sound file at " + path.filename().string());
    const uint64_t fileBytes = uint64_t(status.st_size);
    char riff[12];
    // The header is "RIFF", a 4-byte size (not used here) and "WAVE".
    if (!readAt(file, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return makeError(path.filename().string() + " is not a WAVE file");

    auto player = std::shared_ptr<AudioPlayer>(new AudioPlayer());
    player->m_path = path;
    bool haveFormat = false;
    char header[8];
    // Chunks follow one another, each padded to an even length; the samples are in "data", after "fmt ".
    for (uint64_t at = sizeof riff; readAt(file, at, header, sizeof header);) {
        const uint32_t size = little32(header + 4);
        const uint64_t start = at + sizeof header;
        // The PCM fields fill the first 16 bytes. A longer "fmt " chunk has its extra bytes
        // skipped by the step to the next chunk.
        if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16) {
            char format[16];
            if (!readAt(file, start, format, sizeof format))
                break;
            // The format tag is at offset 0, the channels at 2, the sample rate at 4 and the bits
            // per sample at 14. The fields at 8 and 12 are not read.
            player->m_channels = little16(format + 2);
            player->m_sampleRate = int(little32(format + 4));
            player->m_bitsPerSample = little16(format + 14);
            // Whole bytes from 8 to 32 bits keep the frame size in duration above zero. For
            // example, 16-bit stereo makes 4 bytes per frame.
            haveFormat = little16(format) == formatPCM && player->m_channels > 0 && player->m_sampleRate > 0
                && player->m_bitsPerSample >= 8 && player->m_bitsPerSample <= 32 && player->m_bitsPerSample % 8 == 0;
            if (!haveFormat)
                return makeError(path.filename().string() + " is not PCM sound");
        } else if (std::memcmp(header, "data", 4) == 0 && haveFormat) {
            player->m_dataOffset = start;
            player->m_dataSize = size;
            // For example, data at offset 44 with size 1000 needs a file of at least 1044 bytes.
            // Rejecting size 0 also means prepared samples are never empty.
            if (fileBytes < player->m_dataOffset + size || size == 0)
                return makeError(path.filename().string() + " is cut short or holds no sound");
            return player;
        }
        // Odd sizes take one pad byte. A chunk of size 17 whose header starts at 12 puts the next
        // header at 12 + 8 + 17 + 1 = 38.
        at = start + size + (size & 1);
    }
    return makeError(path.filename().string() + " has no sound in it");
}

double AudioPlayer::duration() const
{
    const uint64_t frameBytes = uint64_t(m_channels) * uint64_t(m_bitsPerSample / 8);
    // For example, 176400 bytes of 16-bit stereo at 44100 Hz is 44100 frames, which is 1.0 s.
    // Integer division drops a trailing partial frame.
    return double(m_dataSize / frameBytes) / m_sampleRate;
}

bool AudioPlayer::prepareToPlay()
{
    if (isPrepared())
        return true;
    // Opened again, as a file that went is no sound to play, and read as what was opened.
    Result<files::FileDescriptor> file = files::openRegularFile(m_path);
    if (!file)
        return false;
    // The whole data chunk is loaded from the offset found at creation. m_samples changes only
    // after a full read, so a failed call leaves the player unprepared.
    std::vector<uint8_t> samples(m_dataSize);
    if (!readAt(file->get(), m_dataOffset, samples.data(), samples.size()))
        return false;
    m_samples = std::move(samples);
    return true;
}

void AudioPlayer::stop()
{
    m_samples.clear();
    // clear alone keeps the capacity, so the memory is also asked back here. After this,
    // isPrepared is false.
    m_samples.shrink_to_fit();
}

}
