#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioACVFile.h"

#include <optional>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

namespace {

// Five curves of at most 19 points of two 16-bit numbers take 400 bytes; a file larger than this is none.
constexpr uint64_t largestFileBytes = 64 * 1024;

// Reads big-endian 16-bit numbers, refusing to run past the end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    std::optional<int16_t> next()
    {
        if (m_bytes.size() - m_offset < 2)
            return std::nullopt;
        const auto value = int16_t(uint16_t(m_bytes[m_offset] << 8 | m_bytes[m_offset + 1]));
        m_offset += 2;
        return value;
    }
    size_t remaining() const { return m_bytes.size() - m_offset; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_offset = 0;
};

// The level as a 0..1 value: the product is taken in single precision, as the curves' authors' tools do.
double unitOf(int16_t level) { return double(float(level) * 0.003921569f); }

}

LumioACVFile::LumioACVFile(const std::filesystem::path& file)
{
    Result<std::vector<uint8_t>> bytes = files::readFile(file, largestFileBytes);
    if (!bytes) {
        zlog::error("Failed to open file: ", file.string(), ": ", bytes.error().message);
        return;
    }
    read(*bytes, file.string());
}

LumioACVFile::LumioACVFile(std::span<const uint8_t> bytes, const std::string& origin) { read(bytes, origin); }

void LumioACVFile::read(std::span<const uint8_t> bytes, const std::string& origin)
{
    auto refuse = [&](const char* why) {
        zlog::error("Lumio: curve file ", origin, " refused: ", why);
        for (auto& curve : m_curves)
            curve.clear();
    };
    Reader reader(bytes);
    std::optional<int16_t> version = reader.next();
    std::optional<int16_t> count = reader.next();
    if (!version || !count)
        return refuse("shorter than its header");
    m_version = *version;
    m_totalCurves = *count;
    if (*count < 4)
        return refuse("fewer than four curves");
    for (int curve = 0; curve < *count; ++curve) {
        std::optional<int16_t> points = reader.next();
        if (!points || *points < 0)
            return refuse("a curve without a valid point count");
        // Checked before reserving, so a hostile count cannot make a large allocation.
        if (reader.remaining() < size_t(*points) * 4)
            return refuse("the file ends inside a curve");
        std::vector<Point> list;
        list.reserve(size_t(*points));
        for (int i = 0; i < *points; ++i) {
            const int16_t output = *reader.next();
            const int16_t input = *reader.next();
            if (output < 0 || output > 255 || input < 0 || input > 255)
                return refuse("a level outside 0..255");
            list.push_back({unitOf(input), unitOf(output)});
        }
        if (curve < 4)
            m_curves[curve] = std::move(list);
    }
}
