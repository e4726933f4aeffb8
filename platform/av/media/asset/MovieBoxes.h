#pragma once
#include <cstdint>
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
// declares is taken into memory before it is looked at. The file is the one open as `descriptor` (opened once, by
// whoever hands it over), read and written where each field lies; a read that runs past the file's end fails it,
// and every read after is 0, every write left out.
class MovieBoxes {
public:
    explicit MovieBoxes(int descriptor) : m_descriptor(descriptor) {}

    // What a box claiming to reach past its parent's end is taken for: the end of the list, as a writer mending a
    // file wants, or a box cut at the parent's end, as FFmpeg's reader takes it.
    enum class Overrun { EndsList, CutAtParent };

    // The boxes lying one after the other between `from` and `to`; a header cut short ends the list.
    std::vector<MovieBox> children(uint64_t from, uint64_t to, Overrun overrun = Overrun::EndsList);
    // A big-endian number of `bytes` bytes at `at`; 0 past the file's end.
    uint64_t readUnsigned(uint64_t at, int bytes);
    void writeUnsigned(uint64_t at, int bytes, uint64_t value);
    // Whether a read ran past the file's end or a read or a write failed.
    bool failed() const { return m_failed; }

private:
    std::string readType(uint64_t at);
    // Reads `bytes` bytes at `at` into `buffer` (its rest left as it is), through a window of the file kept in
    // memory, since the headers and fields a walk reads lie close to one another.
    void readAt(uint64_t at, int bytes, unsigned char* buffer);

    int m_descriptor;
    bool m_failed = false;
    std::vector<unsigned char> m_window;   // the file's bytes from m_windowStart on
    uint64_t m_windowStart = 0;
};

std::optional<MovieBox> findBox(const std::vector<MovieBox>& boxes, const std::string& type);

}
