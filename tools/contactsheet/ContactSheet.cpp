/*
 * Lays out pictures in a grid and saves the grid as a JPEG. The constructor sizes one bitmap for a
 * given number of cells, eight to a row, and fills it dark grey. `place` draws an image and its
 * label into the cell at an index, and can be called in any order. `writeJPEG` then encodes the
 * whole bitmap and writes the file in one step.
 */
#include "tools/contactsheet/ContactSheet.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageEncoding.h"

namespace {

// Each cell takes 202 points of height: 180 for the picture and 22 for the label strip under it.
constexpr double s_cellWidth = 240, s_cellHeight = 180, s_labelHeight = 22;
constexpr size_t s_columns = 8;

}

ContactSheet::ContactSheet(size_t cells)
{
    // Rounds up so that a part-filled last row still fits; for example, 17 cells give (17 + 7) / 8
    // = 3 rows.
    const size_t rows = (cells + s_columns - 1) / s_columns;
    const Size size{s_cellWidth * s_columns, (s_cellHeight + s_labelHeight) * double(rows)};
    m_sheet = std::make_unique<BitmapContext>(size, true);
    m_sheet->setFillColor(Color::white(0.12));
    m_sheet->fillRect({0, 0, size.width, size.height});
}

ContactSheet::~ContactSheet() = default;

void ContactSheet::place(size_t index, const Image& image, const std::string& label)
{
    // Built on the first call and then shared by every later call and sheet.
    static const Font font = Font::systemFont(11);
    // Index 9, for example, lands in column 1 of row 1, at x = 240 and y = 202; the picture is
    // inset 2 points on each side.
    const double x = double(index % s_columns) * s_cellWidth;
    const double y = double(index / s_columns) * (s_cellHeight + s_labelHeight);
    if (image)
        (void)m_sheet->drawImage(image, {x + 2, y + 2, s_cellWidth - 4, s_cellHeight - 4});
    m_sheet->drawText(label, {x + 4, y + s_cellHeight + 2, s_cellWidth - 8, s_labelHeight - 4}, font,
                      Color::white(0.9));
}

Result<void> ContactSheet::writeJPEG(const std::filesystem::path& path) const
{
    // An encoding error comes back unchanged, and then no file is written.
    auto jpeg = imageJPEGRepresentation(m_sheet->makeImage(), 0.8);
    return jpeg ? files::writeAtomically(path, *jpeg) : Result<void>(jpeg.error());
}
