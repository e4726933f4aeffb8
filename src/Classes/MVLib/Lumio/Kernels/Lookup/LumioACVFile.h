#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/foundation/Geometry.h"

// A tone-curve file (extension "acv"): big-endian 16-bit version and curve count, then per curve a point count
// and that many (output, input) pairs in levels 0..255. Curves 0..3 are the composite, red, green and blue
// curves; further ones are ignored. A file that cannot be read, holds fewer than four curves, ends inside a
// record or has a level outside 0..255 gives four empty lists and a log line.
class LumioACVFile {
public:
    explicit LumioACVFile(const std::filesystem::path& file);
    // The file's bytes; `origin` names it in the log line.
    LumioACVFile(std::span<const uint8_t> bytes, const std::string& origin);

    int16_t version() const { return m_version; }
    int16_t totalCurves() const { return m_totalCurves; }
    const std::vector<Point>& rgbCompositeCurvePoints() const { return m_curves[0]; }
    const std::vector<Point>& redCurvePoints() const { return m_curves[1]; }
    const std::vector<Point>& greenCurvePoints() const { return m_curves[2]; }
    const std::vector<Point>& blueCurvePoints() const { return m_curves[3]; }

private:
    void read(std::span<const uint8_t> bytes, const std::string& origin);

    int16_t m_version = 0;
    int16_t m_totalCurves = 0;
    std::vector<Point> m_curves[4];
};
