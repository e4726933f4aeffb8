#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/foundation/Result.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/ImageOrientation.h"

// A camera's RAW photo, a DNG, developed into a picture by LibRaw as a person's RAW tool shows it: white-balanced as
// the camera shot it, in sRGB with its curve, not brightened, the bitmap as the sensor laid it out and the file's
// orientation beside it. LibRaw runs in a process of its own, the raw reader (RawReaderProcess.h), handed the open
// file: whatever a crafted file does to it (a crash, a hang, memory without end) is that photo's error, never this
// process's. Bounded as the image codecs are: a file claiming more than decodelimits::kMaxPixels is refused before its
// samples are read, one whose samples end early is an error (never a picture of zeros), and so is running out of
// memory. Only uncompressed samples are read, as the cameras here write them. A file whose directories LibRaw would
// read otherwise at each open, or wrongly, or whose samples' depth it would make up, is refused here before the reader
// is started (RawDirectories.h): every way a DNG is read gives it one verdict, and the same bytes one picture.
namespace cameraraw {

// What a TIFF-based file is, by its header and first directory.
enum class TiffKind { NotTiff, Tiff, Dng };
TiffKind tiffKindOfData(std::span<const uint8_t> data);
// The same of the file open as `fd`, read where its header points (a directory at most 64 K entries long).
TiffKind tiffKindOfFile(int fd);

// Whether the data starts as a TIFF file does ("II*\0" or "MM\0*"): the first four bytes tell.
bool hasTiffSignature(std::span<const uint8_t> head);

// The stored size and orientation of a DNG, from its directories alone (no LibRaw): a file they refuse is refused
// every way it is read.
struct RawInfo {
    int pixelWidth = 0;
    int pixelHeight = 0;
    ImageOrientation orientation = ImageOrientation::Up;
};
Result<RawInfo> readInfo(std::span<const uint8_t> data);
Result<RawInfo> readInfo(int fd);

// Whether the DNG's samples make a picture (of three colours or four, see the .cpp) and are all in the file where its
// directories place them, read as a development reads them but not developed: a file that passes develops at any size
// (memory allowing), in a fraction of the time and memory.
Result<void> checkSamples(std::span<const uint8_t> data);
Result<void> checkSamples(int fd);

// The DNG's picture. A `minimumLongSide` above 0 lets it be developed at half size (each 2 x 2 block of the
// mosaic one pixel: a quarter of the memory and a fraction of the time) where the longer side still reaches it.
Result<DecodedImage> develop(std::span<const uint8_t> data, int minimumLongSide = 0);
// The same of the file open as `fd` (which stays the caller's), handed to the raw reader as it is: its 100 MB at 48 MP
// are never copied (a photo's bytes are, into shared memory the reader reads).
Result<DecodedImage> develop(int fd, int minimumLongSide = 0);

// How many developments this process has started the raw reader for (LibRaw's unpack and processing of a whole
// mosaic, the seconds and hundreds of megabytes of reading a RAW photo), so that a reader can show it develops a
// photo once where once will do.
size_t developmentsStarted();

}
