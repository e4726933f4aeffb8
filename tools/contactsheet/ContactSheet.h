#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

class BitmapContext;

// A dark sheet of 240 x 180 cells, eight to a row, each a picture with a label under it, written as a JPEG.
class ContactSheet {
public:
    explicit ContactSheet(size_t cells);
    ~ContactSheet();

    // A null image leaves the cell empty but labelled.
    void place(size_t index, const Image& image, const std::string& label);
    Result<void> writeJPEG(const std::filesystem::path& path) const;

private:
    std::unique_ptr<BitmapContext> m_sheet;
};
