#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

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

// Whether every entry of the file's directories (the chain from the header and the sub-directories each names, each
// once; those of a directory running past the file's `fileBytes` as far as it goes) is one `acceptable` takes, given
// its tag and how many values it has. False as well for a file of more directories than any camera writes, whose
// entries are not all looked at.
bool everyEntry(const ReadBytes& read, uint64_t fileBytes,
                const std::function<bool(uint16_t tag, uint32_t count)>& acceptable);

// Every directory (the chain from the header and the sub-directories each names, a bounded number of them) lies
// within the file's `fileBytes`, and so does each of its pictures: every strip or tile of it, each holding the rows
// an uncompressed picture needs. An error names the first fault (for a message that says which file it is).
Result<void> checkPicturesInFile(const ReadBytes& read, uint64_t fileBytes);

}
