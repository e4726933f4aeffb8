#pragma once
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace av {

// One box of a QuickTime / MPEG-4 file: its four-letter type and where its header, contents and end lie.
struct MovieBox {
    std::string type;
    uint64_t start = 0;     // of the header
    uint64_t payload = 0;   // where the contents begin
    uint64_t end = 0;
};

// Reads the boxes of a QuickTime / MPEG-4 file in place, a header or a field at a time, so that nothing a file
// declares is taken into memory before it is looked at.
class MovieBoxes {
public:
    explicit MovieBoxes(std::fstream& file) : m_file(file) {}

    // What a box claiming to reach past its parent's end is taken for: the end of the list, as a writer mending a
    // file wants, or a box cut at the parent's end, as FFmpeg's reader takes it.
    enum class Overrun { EndsList, CutAtParent };

    // The boxes lying one after the other between `from` and `to`; a header cut short ends the list.
    std::vector<MovieBox> children(uint64_t from, uint64_t to, Overrun overrun = Overrun::EndsList);
    // A big-endian number of `bytes` bytes at `at`; 0 past the file's end.
    uint64_t readUnsigned(uint64_t at, int bytes);
    void writeUnsigned(uint64_t at, int bytes, uint64_t value);

private:
    std::string readType(uint64_t at);

    std::fstream& m_file;
};

std::optional<MovieBox> findBox(const std::vector<MovieBox>& boxes, const std::string& type);

}
