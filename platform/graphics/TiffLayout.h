#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/Result.h"

// The layout of a TIFF-based file (a DNG) as its directories give it, read from the directories alone: what kind of
// file it is, and whether every picture it describes lies within it. A reader of the file's pictures (LibRaw, libtiff,
// a viewer's own) trusts that layout; the check here is what a file handed on as its bytes must pass, so that no
// reader meets a strip past the end of the file.
namespace tifflayout {

// Copies `count` bytes from `offset` of the file into `into`; false when the file holds fewer.
using ReadBytes = std::function<bool(uint64_t offset, uint8_t* into, size_t count)>;

// What a TIFF-based file is, by its header and first directory.
enum class Kind { NotTiff, Tiff, Dng };
Kind kindOf(const ReadBytes& read);

// One directory of the file: its entries in the order the file lists them, and their values, read through the walk's
// ReadBytes (so held no longer than the walk that hands it over).
class Directory {
public:
    struct Entry {
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        // Where its values lie: in the entry when they fit in its 4 bytes (a type the standards do not name counted
        // as a byte a value, as LibRaw counts it), else where the entry points.
        uint64_t valuesAt = 0;
    };

    Directory(const ReadBytes& read, bool littleEndian, size_t index, std::vector<Entry> entries)
        : m_read(read), m_little(littleEndian), m_index(index), m_entries(std::move(entries))
    {
    }

    // Its place in the walk of the file's directories, from 0.
    size_t index() const { return m_index; }
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(uint16_t tag) const;

    // The numbers of a SHORT, LONG or IFD entry; none when its type is another or its values are not in the file.
    std::optional<std::vector<uint64_t>> numbers(const Entry& entry) const;
    // The first number of the first entry of `tag`; none without the entry or when its first number does not read.
    std::optional<uint64_t> firstNumber(uint16_t tag) const;
    // The first `size` bytes (2 or 4) where the entry's values lie, read as one number whatever its type, as LibRaw
    // reads some tags; none when they are not in the file.
    std::optional<uint64_t> leadingNumber(const Entry& entry, int size) const;
    // The entry's first values read a byte each whatever their type, at most `most` of them, as LibRaw reads a CFA
    // pattern and its planes' colours; those past the file's end as zeros, as LibRaw is given them.
    std::vector<uint8_t> bytes(const Entry& entry, size_t most) const;

private:
    const ReadBytes& m_read;
    bool m_little = true;
    size_t m_index = 0;
    std::vector<Entry> m_entries;
};

// Whether every directory of the file (the chain from the header and the sub-directories each names, each once, as
// LibRaw reads them; those of a directory running past the file's `fileBytes` as far as it goes) is one `acceptable`
// takes: the first error it gives, or that the file has more directories than any camera writes (not all looked at).
Result<void> everyDirectory(const ReadBytes& read, uint64_t fileBytes,
                            const std::function<Result<void>(const Directory&)>& acceptable);

// The directory's picture, if it has one, lies within the file's `fileBytes`: each strip or tile there, each holding
// what its rows take when the samples are stored uncompressed, its size and samples those of a picture.
Result<void> checkPicture(const Directory& directory, uint64_t fileBytes);

// Every directory (the chain from the header and the sub-directories each names, a bounded number of them) lies
// within the file's `fileBytes`, and so does each of its pictures (checkPicture). An error names the first fault
// (for a message that says which file it is).
Result<void> checkPicturesInFile(const ReadBytes& read, uint64_t fileBytes);

}
