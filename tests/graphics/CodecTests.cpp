#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/HeifBoxes.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/HeifDecodedSize.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

namespace codectests {

namespace {

double meanDifference(const Bitmap& a, const Bitmap& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.pixels.size() != b.pixels.size())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

plist::Data encoded(const Image& image, ImageFormat format, double quality = 0.9)
{
    auto data = encodeImage(image, format, quality);
    EXPECT_TRUE(data.ok()) << (data.ok() ? "" : data.error().message);
    return data.ok() ? *data : plist::Data{};
}

}

TEST(ImageCodecs, RoundTripKeepsPixelsAndOrientation)
{
    Bitmap source = testimages::photoLikeBitmap(96, 64);
    struct Case {
        ImageFormat format;
        double tolerance;
    };
    for (auto [format, tolerance] :
         std::initializer_list<Case>{{ImageFormat::Jpeg, 3}, {ImageFormat::Png, 0}, {ImageFormat::Heic, 4}}) {
        SCOPED_TRACE(typeIdentifierOfFormat(format));
        plist::Data data = encoded(Image(source, ImageOrientation::Up), format);
        EXPECT_EQ(imageFormatOfData(data), format);
        auto decoded = Image::decode(data);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded->orientation(), ImageOrientation::Up);
        EXPECT_LE(meanDifference(**decoded->bitmap(), source), tolerance);
    }
}

TEST(ImageCodecs, OrientationIsRecordedNotBaked)
{
    Bitmap source = testimages::photoLikeBitmap(96, 64);
    Image right(source, ImageOrientation::Right);

    // JPEG keeps the stored bitmap and the EXIF orientation.
    auto jpeg = Image::decode(encoded(right, ImageFormat::Jpeg));
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ(jpeg->orientation(), ImageOrientation::Right);
    EXPECT_EQ(jpeg->pixelWidth(), 96);
    EXPECT_EQ(jpeg->size(), (Size{64, 96}));

    // HEIC records it as the file's rotation, which decoding applies: upright pixels.
    auto heic = Image::decode(encoded(right, ImageFormat::Heic));
    ASSERT_TRUE(heic.ok());
    EXPECT_EQ(heic->orientation(), ImageOrientation::Up);
    EXPECT_LE(meanDifference(**heic->bitmap(), bitmapApplyingOrientation(source, ImageOrientation::Right)), 4);

    // PNG has no orientation: the pixels are turned.
    auto png = Image::decode(encoded(right, ImageFormat::Png));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(meanDifference(**png->bitmap(), bitmapApplyingOrientation(source, ImageOrientation::Right)), 0);
}

TEST(ImageCodecs, PngKeepsTranslucentPixelsPremultiplied)
{
    Bitmap source = testimages::solidBitmap(4, 4, 64, 32, 0, 128);
    auto decoded = Image::decode(encoded(Image(source), ImageFormat::Png));
    ASSERT_TRUE(decoded.ok());
    const uint8_t* p = (*decoded->bitmap())->pixel(1, 1);
    EXPECT_EQ(p[3], 128);
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[1], 32, 1);
}

TEST(ImageCodecs, DamagedDataIsRefused)
{
    plist::Data jpeg = encoded(Image(testimages::photoLikeBitmap(160, 120)), ImageFormat::Jpeg);
    plist::Data png = encoded(Image(testimages::photoLikeBitmap(160, 120)), ImageFormat::Png);
    plist::Data heic = encoded(Image(testimages::photoLikeBitmap(160, 120)), ImageFormat::Heic);
    auto cut = [](plist::Data data, double keep) {
        data.resize(size_t(double(data.size()) * keep));
        return data;
    };
    struct Case {
        const char* name;
        plist::Data data;
    };
    for (const auto& [name, data] :
         std::initializer_list<Case>{{"truncated JPEG", cut(jpeg, 0.6)},
                                     {"JPEG cut before its last marker", cut(jpeg, 0.98)},
                                     {"truncated PNG", cut(png, 0.6)},
                                     {"truncated HEIC", cut(heic, 0.6)},
                                     {"JPEG signature only", plist::Data{0xFF, 0xD8, 0xFF, 0xE0}},
                                     {"not an image", plist::Data{'h', 'e', 'l', 'l', 'o'}},
                                     {"nothing", plist::Data{}}}) {
        SCOPED_TRACE(name);
        auto decoded = Image::decode(data);
        EXPECT_FALSE(decoded.ok());
        // A lazily decoded image whose header reads fails when its pixels are asked for, not before.
        if (auto lazy = Image::withData(data); lazy.ok()) {
            EXPECT_FALSE(lazy->bitmap().ok());
        }
    }
}

// A decoder's pixels are made when first asked for; kept from then on, or only while a bitmap handed out for them
// lives, made again when asked after that. A decoder that fails is not asked again, and one that makes another size
// than it promised is refused.
TEST(ImageCodecs, ADecodersPixelsAreMadeWhenAskedAndKeptAsSaid)
{
    for (const Image::PixelsKept kept : {Image::PixelsKept::Always, Image::PixelsKept::WhileInUse}) {
        const bool always = kept == Image::PixelsKept::Always;
        SCOPED_TRACE(always ? "always" : "while in use");
        int made = 0;
        const Image image = Image::withDecoder(
            4, 3, ImageOrientation::Right,
            [&made]() -> Result<Bitmap> {
                ++made;
                return testimages::solidBitmap(4, 3, 10, 20, 30);
            },
            kept);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(image.size(), (Size{3, 4}));
        {
            const BitmapRef first = image.bitmap().value();
            EXPECT_EQ(image.bitmap().value(), first);
            EXPECT_EQ(made, 1);
        }
        ASSERT_TRUE(image.bitmap());
        EXPECT_EQ(made, always ? 1 : 2);
    }
    int asked = 0;
    const Image failing = Image::withDecoder(4, 3, ImageOrientation::Up, [&asked]() -> Result<Bitmap> {
        ++asked;
        return makeError("no picture");
    });
    EXPECT_FALSE(failing.bitmap());
    EXPECT_FALSE(failing.bitmap());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Image::withDecoder(4, 3, ImageOrientation::Up, [] {
                     return Result<Bitmap>(testimages::solidBitmap(5, 3, 0, 0, 0));
                 }).bitmap());
}

TEST(ImageCodecs, JpegDecodesSmallerWhenAsked)
{
    plist::Data data = encoded(Image(testimages::photoLikeBitmap(400, 300)), ImageFormat::Jpeg);
    struct Case {
        int minimumLongSide;
        int width;
        int height;
    };
    for (auto [minimum, width, height] : std::initializer_list<Case>{{0, 400, 300},
                                                                     {100, 100, 75},
                                                                     {101, 150, 113},
                                                                     {50, 50, 38},
                                                                     {10, 50, 38},
                                                                     {400, 400, 300},
                                                                     {1000, 400, 300}}) {
        auto image = Image::decode(data, 1, minimum);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image->pixelWidth(), width) << minimum;
        EXPECT_EQ(image->pixelHeight(), height) << minimum;
    }
}

TEST(ImageCodecs, HeicRewriteKeepsDecodedPixelsExactly)
{
    plist::Data heic = encoded(Image(testimages::photoLikeBitmap(130, 90)), ImageFormat::Heic, 0.6);
    auto before = Image::decode(heic);
    ASSERT_TRUE(before.ok());
    auto rewritten = heif::rewrite(heic, ImageOrientation::Up, {});
    ASSERT_TRUE(rewritten.ok()) << rewritten.error().message;
    auto after = Image::decode(*rewritten);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(meanDifference(**before->bitmap(), **after->bitmap()), 0);
}

namespace {

// A small real picture whose header then claims another size.
plist::Data jpegClaiming(uint16_t width, uint16_t height)
{
    plist::Data data = encoded(Image(testimages::photoLikeBitmap(16, 16)), ImageFormat::Jpeg);
    for (size_t i = 2; i + 9 < data.size(); ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xC0) {   // start of frame: length, precision, height, width
            data[i + 5] = uint8_t(height >> 8), data[i + 6] = uint8_t(height);
            data[i + 7] = uint8_t(width >> 8), data[i + 8] = uint8_t(width);
            break;
        }
    }
    return data;
}

uint32_t crc32Of(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

plist::Data pngClaiming(uint32_t width, uint32_t height)
{
    plist::Data data = encoded(Image(testimages::photoLikeBitmap(16, 16)), ImageFormat::Png);
    uint8_t* header = data.data() + 12;   // "IHDR", width, height, then the chunk's CRC at 29
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = uint8_t(width >> (24 - 8 * i));
        header[8 + i] = uint8_t(height >> (24 - 8 * i));
    }
    uint32_t crc = crc32Of(header, 17);
    for (int i = 0; i < 4; ++i)
        data[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return data;
}

}

TEST(ImageCodecs, PicturesBeyondTheLimitAreRefusedBeforeTheirPixelsAreMade)
{
    struct Case {
        const char* name;
        plist::Data data;
        int width;
    };
    for (const auto& [name, data, width] :
         std::initializer_list<Case>{{"JPEG claiming 65500 x 65500", jpegClaiming(65500, 65500), 65500},
                                     {"PNG claiming 30000 x 30000", pngClaiming(30000, 30000), 30000}}) {
        SCOPED_TRACE(name);
        EXPECT_LT(data.size(), 2000u);
        auto info = imagecodec::readInfo(data);
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info->pixelWidth, width);
        auto decoded = imagecodec::decode(data);
        ASSERT_FALSE(decoded.ok());
        EXPECT_NE(decoded.error().message.find("megapixels"), std::string::npos) << decoded.error().message;
    }
    // The largest sensor of the catalogue is well inside the limit.
    EXPECT_TRUE(decodelimits::checkPictureSize("JPEG", 8064, 6048));
}

namespace {

// A HEIC file of 16 x 16 pixels as libheif writes it: a grid of that size over one 64 x 64 coded tile, the
// grid's description in the meta box's data (version, flags, rows - 1, columns - 1, width, height) and its
// declared size in the second 'ispe' property.
plist::Data heicGridOf(uint16_t gridSize, uint32_t declaredSize)
{
    plist::Data data = encoded(Image(testimages::photoLikeBitmap(16, 16)), ImageFormat::Heic);
    auto find = [&](std::initializer_list<uint8_t> bytes, size_t from) {
        auto at = std::search(data.begin() + long(from), data.end(), bytes.begin(), bytes.end());
        EXPECT_NE(at, data.end());
        return size_t(at - data.begin());
    };
    size_t grid = find({'i', 'd', 'a', 't', 0, 0, 0, 0, 0, 16, 0, 16}, 0) + 8;
    for (size_t i : {grid, grid + 2})
        data[i] = uint8_t(gridSize >> 8), data[i + 1] = uint8_t(gridSize);
    size_t declared = find({'i', 's', 'p', 'e', 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 16}, 0) + 8;
    for (size_t i : {declared, declared + 4})
        for (int b = 0; b < 4; ++b)
            data[i + size_t(b)] = uint8_t(declaredSize >> (24 - 8 * b));
    return data;
}

plist::Data regressionInput(const char* name)
{
    const char* source = std::getenv("ZENTRIX_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "run through ctest, which tells the tests where the sources are";
    auto data =
        files::readFile(std::filesystem::path(source ? source : ".") / "fuzz/regressions" / name, kTestFileBytes);
    EXPECT_TRUE(data.ok()) << name;
    return data.ok() ? *data : plist::Data{};
}

}

namespace {

// A progressive JPEG of the picture written as `scans` says (libjpeg's own encoder, its script checked there).
plist::Data progressiveJpeg(const Bitmap& picture, const std::vector<jpeg_scan_info>& scans)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    cinfo.scan_info = scans.data();
    cinfo.num_scans = int(scans.size());
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    plist::Data data(buffer, buffer + size);
    std::free(buffer);
    return data;
}

// The DC of the three components, then each AC coefficient of each component in a scan of its own, its bits sent
// in `passes` scans of successive approximation (the most a valid script can split a picture into).
std::vector<jpeg_scan_info> scanPerCoefficient(int passes)
{
    std::vector<jpeg_scan_info> scans{{3, {0, 1, 2, 0}, 0, 0, 0, passes > 1 ? 1 : 0}};
    if (passes > 1)
        scans.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
    for (int pass = 0; pass < passes; ++pass)
        for (int component = 0; component < 3; ++component)
            for (int k = 1; k < 64; ++k) {
                const int low = passes - 1 - pass;
                scans.push_back({1, {component, 0, 0, 0}, k, k, pass == 0 ? 0 : low + 1, low});
            }
    return scans;
}

}

// Each scan of a progressive picture is another pass over its coefficients: a picture of more scans than any
// encoder writes (hundreds, valid all the same) is refused as unreadable before they are decoded, while progressive
// pictures as encoders write them, even one scan for each coefficient, decode.
TEST(ImageCodecs, AProgressiveJpegOfMoreScansThanAnyPhotoIsRefused)
{
    const Bitmap picture = testimages::photoLikeBitmap(64, 48);
    std::vector<jpeg_scan_info> simple;
    {
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr errors{};
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_simple_progression(&cinfo);
        simple.assign(cinfo.scan_info, cinfo.scan_info + cinfo.num_scans);
        jpeg_destroy_compress(&cinfo);
    }
    struct Case {
        const char* name;
        std::vector<jpeg_scan_info> scans;
        bool decodes;
    };
    for (const Case& c : {Case{"the library's own progression", simple, true},
                          Case{"a scan for each coefficient", scanPerCoefficient(1), true},
                          Case{"three scans for each coefficient", scanPerCoefficient(3), false}}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.scans.size() << " scans");
        const plist::Data data = progressiveJpeg(picture, c.scans);
        Result<Image> decoded = Image::decode(data);
        ASSERT_EQ(decoded.ok(), c.decodes) << (decoded.ok() ? "" : decoded.error().message);
        if (c.decodes) {
            EXPECT_LT(meanDifference(**decoded->bitmap(), picture), 8);
            continue;
        }
        EXPECT_NE(decoded.error().message.find("more than 500 scans"), std::string::npos) << decoded.error().message;
        EXPECT_FALSE(Image::decode(data, 1, 16).ok());   // a thumbnail's decode as well
    }
}

// libheif reports a picture's declared size, but decodes a grid at the size its own description gives: the
// size checked is the one decoded, and a file whose grid disagrees with its declaration is not decoded at all.
TEST(ImageCodecs, AHeicGridIsHeldToTheLimitAtTheSizeItDecodesTo)
{
    struct Case {
        const char* name;
        plist::Data data;
        const char* reason;
    };
    for (const auto& [name, data, reason] : std::initializer_list<Case>{
             {"found by fuzzing: a grid of 20000 x 20000 declaring 16 x 16",
              regressionInput("image_decode/grid-of-20000-pixels-declaring-16.heic"), "20000 x 20000"},
             {"a grid of 20000 x 20000 declaring so", heicGridOf(20000, 20000), "megapixels"},
             {"a grid of 32 x 32 declaring 16 x 16", heicGridOf(32, 16), "declares 16 x 16"}}) {
        SCOPED_TRACE(name);
        EXPECT_LT(data.size(), 1000u);   // a few hundred bytes
        auto decoded = heif::decode(data);
        ASSERT_FALSE(decoded.ok()) << decoded->bitmap.width << " x " << decoded->bitmap.height;
        EXPECT_NE(decoded.error().message.find(reason), std::string::npos) << decoded.error().message;
        EXPECT_FALSE(heif::readInfo(data).ok());
        EXPECT_FALSE(heif::recodeLosslessly(data, ImageOrientation::Up, {}).ok());
    }
    // The same file with its grid and declaration agreeing decodes as before.
    auto honest = heif::decode(heicGridOf(16, 16));
    ASSERT_TRUE(honest.ok()) << honest.error().message;
    EXPECT_EQ(honest->bitmap.width, 16);
}

}

namespace codectests {

namespace {

using heif::boxes::fourCC;

// The coded 64 x 64 tile of a picture our encoder writes: its configuration ('hvcC' box) and coded bytes.
struct Tile {
    plist::Data configuration;
    plist::Data coded;
};

Tile encodedTile()
{
    plist::Data file = encoded(Image(testimages::photoLikeBitmap(64, 64)), ImageFormat::Heic);
    auto layout = heif::boxes::readLayout(file);
    Tile tile;
    for (const auto& item : layout.meta.items) {
        if (item.type != fourCC("hvc1"))
            continue;
        for (const auto& location : layout.meta.locations)
            if (location.itemId == item.id)
                tile.coded = heif::boxes::itemBytes(file, layout.meta, location);
        for (const auto& entry : layout.meta.associations)
            if (entry.itemId == item.id)
                for (const auto& association : entry.associations)
                    if (association.index > 0 && layout.meta.properties[association.index - 1].type == fourCC("hvcC"))
                        tile.configuration = layout.meta.properties[association.index - 1].box;
        break;
    }
    EXPECT_FALSE(tile.configuration.empty() || tile.coded.empty());
    return tile;
}

// A picture derived from others in the files below: a grid ('grid') or an identity ('iden') of the items
// it lists, by number.
struct Derived {
    heif::boxes::FourCC type = fourCC("grid");
    std::vector<uint16_t> inputs;
};

// A HEIC file of derived pictures over one 64 x 64 tile: items 1, 2, ... are `derived` in order, the tile is
// the item after them, and the primary picture is item 1 unless said. Every picture declares 64 x 64, and every
// grid's description (in the meta box's data) states that size too, its rows times columns being its inputs.
plist::Data heicOfPictures(const Tile& tile, const std::vector<Derived>& derived, uint16_t primary = 1)
{
    const uint16_t tileId = uint16_t(derived.size() + 1);
    heif::boxes::Writer out;
    size_t ftyp = out.beginBox(fourCC("ftyp"));
    for (auto brand : {fourCC("heic"), 0u, fourCC("mif1"), fourCC("heic")})
        out.u32(brand);
    out.endBox(ftyp);

    size_t meta = out.beginFullBox(fourCC("meta"), 0, 0);
    size_t hdlr = out.beginFullBox(fourCC("hdlr"), 0, 0);
    for (auto field : {0u, fourCC("pict"), 0u, 0u, 0u})
        out.u32(field);
    out.cString("");
    out.endBox(hdlr);
    size_t pitm = out.beginFullBox(fourCC("pitm"), 0, 0);
    out.u16(primary);
    out.endBox(pitm);
    size_t iinf = out.beginFullBox(fourCC("iinf"), 0, 0);
    out.u16(tileId);
    for (uint16_t id = 1; id <= tileId; ++id) {
        size_t infe = out.beginFullBox(fourCC("infe"), 2, 0);
        out.u16(id);
        out.u16(0);
        out.u32(id == tileId ? fourCC("hvc1") : derived[id - 1].type);
        out.cString("");
        out.endBox(infe);
    }
    out.endBox(iinf);
    if (!derived.empty()) {
        size_t iref = out.beginFullBox(fourCC("iref"), 0, 0);
        for (uint16_t id = 1; id < tileId; ++id) {
            size_t dimg = out.beginBox(fourCC("dimg"));
            out.u16(id);
            out.u16(uint16_t(derived[id - 1].inputs.size()));
            for (uint16_t input : derived[id - 1].inputs)
                out.u16(input);
            out.endBox(dimg);
        }
        out.endBox(iref);
    }
    size_t iprp = out.beginBox(fourCC("iprp"));
    size_t ipco = out.beginBox(fourCC("ipco"));
    size_t ispe = out.beginFullBox(fourCC("ispe"), 0, 0);
    out.u32(64);
    out.u32(64);
    out.endBox(ispe);
    out.append(tile.configuration);
    out.endBox(ipco);
    size_t ipma = out.beginFullBox(fourCC("ipma"), 0, 0);
    out.u32(tileId);
    for (uint16_t id = 1; id <= tileId; ++id) {
        out.u16(id);
        out.u8(id == tileId ? 2 : 1);
        out.u8(1);
        if (id == tileId)
            out.u8(0x80 | 2);
    }
    out.endBox(ipma);
    out.endBox(iprp);
    // A grid's description: version, flags, rows - 1, columns - 1, width, height.
    std::vector<uint16_t> grids;
    size_t idat = out.beginBox(fourCC("idat"));
    for (uint16_t id = 1; id < tileId; ++id) {
        const Derived& picture = derived[id - 1];
        if (picture.type != fourCC("grid"))
            continue;
        const int count = int(picture.inputs.size());
        int rows = 1;
        for (int r = 1; r * r <= count; ++r)
            if (count % r == 0)
                rows = r;
        grids.push_back(id);
        out.u16(0);
        out.u8(uint8_t(rows - 1));
        out.u8(uint8_t(count / rows - 1));
        out.u16(64);
        out.u16(64);
    }
    out.endBox(idat);
    size_t iloc = out.beginFullBox(fourCC("iloc"), 1, 0);
    out.u8(0x44);
    out.u8(0);
    out.u16(tileId);
    for (uint16_t id = 1; id < tileId; ++id) {
        // A grid's bytes are its description; an identity has none, but is located all the same.
        auto grid = std::find(grids.begin(), grids.end(), id);
        out.u16(id);
        out.u16(1);
        out.u16(0);
        out.u16(grid == grids.end() ? 0 : 1);
        if (grid != grids.end()) {
            out.u32(uint32_t(grid - grids.begin()) * 8);
            out.u32(8);
        }
    }
    out.u16(tileId);
    out.u16(0);
    out.u16(0);
    out.u16(1);
    size_t offsetAt = out.bytes.size();
    out.u32(0);
    out.u32(uint32_t(tile.coded.size()));
    // The tile lies in the media data that follows the meta box, whose size is known once it ends.
    out.endBox(iloc);
    out.endBox(meta);
    uint32_t offset = uint32_t(out.bytes.size() + 8);
    for (int b = 0; b < 4; ++b)
        out.bytes[offsetAt + size_t(b)] = uint8_t(offset >> (24 - 8 * b));
    size_t mdat = out.beginBox(fourCC("mdat"));
    out.append(tile.coded);
    out.endBox(mdat);
    return out.bytes;
}

// A grid listing `width` references to a second grid, which lists `width` to a third, and so on `depth` grids
// deep, the last listing `width` references to the tile. Every canvas matches its declared size, so only what
// the references add up to is wrong with it: the regression inputs fuzz/regressions/image_decode/fan-out-*.heic
// are what it writes for 100 and 1000 wide, 3 deep. With no grid (depth 0) the tile alone is the primary picture.
plist::Data heicFanOut(const Tile& tile, int width, int depth)
{
    std::vector<Derived> grids;
    for (int grid = 0; grid < depth; ++grid)
        grids.push_back({fourCC("grid"), std::vector<uint16_t>(size_t(width), uint16_t(grid + 2))});
    return heicOfPictures(tile, grids);
}

// A chain of `depth` identities, each of the next, the last of the tile; the first is the primary picture, or
// with `tileIsPrimary` the tile is and the chain hangs beside it. The regression input
// fuzz/regressions/image_decode/identity-chain-1000-deep.heic is what it writes for 1000.
plist::Data heicIdentityChain(const Tile& tile, int depth, bool tileIsPrimary = false)
{
    std::vector<Derived> chain;
    for (int i = 0; i < depth; ++i)
        chain.push_back({fourCC("iden"), {uint16_t(i + 2)}});
    return heicOfPictures(tile, chain, tileIsPrimary ? uint16_t(depth + 1) : 1);
}

// An HEVC sequence parameter set (its NAL unit) that states a picture of width x height.
plist::Data parameterSetStating(uint32_t width, uint32_t height)
{
    std::vector<bool> bits;
    auto put = [&](uint64_t value, unsigned count) {
        for (unsigned i = count; i > 0; --i)
            bits.push_back(value >> (i - 1) & 1);
    };
    auto expGolomb = [&](uint32_t value) {
        unsigned length = 0;
        while ((uint64_t(value) + 1) >> (length + 1))
            ++length;
        put(0, length);
        put(uint64_t(value) + 1, length + 1);
    };
    put(33 << 9 | 1, 16);   // the NAL unit header of a sequence parameter set
    put(0, 4);              // its video parameter set
    put(0, 3);              // no sub-layers
    put(1, 1);
    for (int i = 0; i < 12; ++i)
        put(0xFF, 8);   // profile, tier and level: ones, so that no byte needs emulation prevention
    expGolomb(0);       // its own number
    expGolomb(1);       // 4:2:0
    expGolomb(width);
    expGolomb(height);
    put(1, 1);
    while (bits.size() % 8)
        bits.push_back(false);
    plist::Data nal;
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t b = 0; b < 8; ++b)
            byte = uint8_t(byte << 1 | bits[i + b]);
        nal.push_back(byte);
    }
    return nal;
}

// An HEVC configuration holding one sequence parameter set that states a picture of width x height.
plist::Data configurationStating(uint32_t width, uint32_t height)
{
    const plist::Data nal = parameterSetStating(width, height);
    heif::boxes::Writer out;
    size_t hvcC = out.beginBox(fourCC("hvcC"));
    out.append(plist::Data(21, 0));
    out.u8(3);   // four-byte lengths
    out.u8(1);   // one array
    out.u8(33);
    out.u16(1);
    out.u16(uint16_t(nal.size()));
    out.append(nal);
    out.endBox(hvcC);
    return out.bytes;
}

}

// A grid may list the same picture many times, and a grid of grids multiplies them: the size check finds what
// each picture costs once, however often it is listed, so the file of a thousand references three grids deep
// (10^9 tiles) is refused as soon as the sum passes the limit instead of after every path through it.
TEST(ImageCodecs, AHeicListingPicturesOverAndOverIsRefusedAtOnce)
{
    const Tile tile = encodedTile();
    struct Case {
        const char* name;
        plist::Data data;
    };
    for (const auto& [name, data] : std::initializer_list<Case>{
             {"1000 wide, 3 deep", regressionInput("image_decode/fan-out-1000-wide-3-deep.heic")},
             {"100 wide, 3 deep", regressionInput("image_decode/fan-out-100-wide-3-deep.heic")},
             {"60000 wide, 1 deep", heicFanOut(tile, 60000, 1)}}) {
        SCOPED_TRACE(name);
        auto checked = heif::checkDecodedSize(data);
        ASSERT_FALSE(checked);
        EXPECT_NE(checked.error().message.find("megapixels together"), std::string::npos) << checked.error().message;
        EXPECT_FALSE(heif::decode(data).ok());
    }
    // Within the limit, repeated references are what they are: as many tiles as listed.
    EXPECT_TRUE(heif::checkDecodedSize(heicFanOut(tile, 20, 3)));
    auto tooDeep = heif::checkDecodedSize(heicFanOut(tile, 2, 4));
    ASSERT_FALSE(tooDeep);
    EXPECT_NE(tooDeep.error().message.find("too deeply"), std::string::npos) << tooDeep.error().message;
}

// libheif ends the process where a derived picture is made of an item it takes for no picture; the check
// refuses such a file on every way in, whatever the picture's place among the references.
TEST(ImageCodecs, AHeicMadeOfAnItemOfNoPictureKindIsRefused)
{
    Tile tile = encodedTile();
    struct Case {
        const char* name;
        plist::Data data;
    };
    for (const auto& [name, data] : std::initializer_list<Case>{
             {"as the fuzzer found it", regressionInput("image_decode/identity-of-an-item-of-no-picture-kind.heic")},
             {"an identity of it", heicOfPictures(tile, {{fourCC("iden"), {2}}, {fourCC("hv$1"), {}}})},
             {"a grid of it beside the tile",
              heicOfPictures(tile, {{fourCC("grid"), {3, 2}}, {fourCC("Exif"), {}}})}}) {
        SCOPED_TRACE(name);
        auto checked = heif::checkDecodedSize(data);
        ASSERT_FALSE(checked);
        EXPECT_NE(checked.error().message.find("no picture"), std::string::npos) << checked.error().message;
        EXPECT_FALSE(heif::decode(data).ok());
        EXPECT_FALSE(heif::readInfo(data).ok());
    }
    // Made of pictures only, the same layout opens.
    EXPECT_TRUE(heif::checkDecodedSize(heicOfPictures(tile, {{fourCC("iden"), {2}}, {fourCC("iden"), {3}}})));
}

// The decoder builds the picture its parameter sets state, whatever the file declares.
TEST(ImageCodecs, AHeicWhoseParameterSetsStateAPictureBeyondTheLimitIsRefused)
{
    Tile tile = encodedTile();
    const plist::Data honest = heicFanOut(tile, 1, 0);
    auto decoded = heif::decode(honest);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(decoded->bitmap.width, 64);

    tile.configuration = configurationStating(20000, 20000);
    auto checked = heif::checkDecodedSize(heicFanOut(tile, 1, 0));
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().message.find("20000 x 20000"), std::string::npos) << checked.error().message;
    tile.configuration = configurationStating(64, 48);
    EXPECT_TRUE(heif::checkDecodedSize(heicFanOut(tile, 1, 0)));

    // A parameter set among the coded bytes, after an honest configuration, counts as much.
    tile = encodedTile();
    heif::boxes::Writer coded;
    const plist::Data stated = parameterSetStating(20000, 20000);
    coded.u32(uint32_t(stated.size()));
    coded.append(stated);
    coded.append(tile.coded);
    tile.coded = coded.bytes;
    checked = heif::checkDecodedSize(heicFanOut(tile, 1, 0));
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().message.find("20000 x 20000"), std::string::npos) << checked.error().message;
}

// Each picture's cost is found once; one listed directly and again at the end of a chain is still held to the
// depth limit where the chain reaches it.
TEST(ImageCodecs, APictureReachedAgainThroughADeepChainIsRefusedForDepth)
{
    const Tile tile = encodedTile();
    const uint16_t tileId = 5;
    // 1 lists the tile, then 2; 2 lists 3, 3 lists 4, and 4 the tile: four levels below the primary.
    const plist::Data deep = heicOfPictures(
        tile,
        {{fourCC("grid"), {tileId, 2}}, {fourCC("grid"), {3}}, {fourCC("grid"), {4}}, {fourCC("grid"), {tileId}}});
    auto checked = heif::checkDecodedSize(deep);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().message.find("too deeply"), std::string::npos) << checked.error().message;
    // One level less is within the limit, however the tile is reached.
    EXPECT_TRUE(heif::checkDecodedSize(
        heicOfPictures(tile, {{fourCC("grid"), {4, 2}}, {fourCC("grid"), {3}}, {fourCC("grid"), {4}}})));
}

}

namespace codectests {

// libheif follows every reference between pictures as it opens a file, and a chain of identities a thousand
// deep keeps it busy for half a minute (five thousand, for minutes): each way into a HEIC file refuses it on
// our own look at the boxes before libheif reads it, also when the chain hangs beside the primary picture.
TEST(ImageCodecs, AHeicChainOfPicturesTooDeepIsRefusedBeforeLibheifReadsIt)
{
    const Tile tile = encodedTile();
    struct Case {
        const char* name;
        plist::Data data;
    };
    for (const auto& [name, data] : std::initializer_list<Case>{
             {"1000 deep, as kept for the fuzzer", regressionInput("image_decode/identity-chain-1000-deep.heic")},
             {"4 deep", heicIdentityChain(tile, 4)},
             {"4 deep beside the primary picture", heicIdentityChain(tile, 4, true)}}) {
        SCOPED_TRACE(name);
        EXPECT_LT(data.size(), 64'000u);
        std::vector<std::string> refusals;
        auto keep = [&](const auto& result) {
            if (result)
                refusals.push_back("(accepted)");
            else
                refusals.push_back(result.error().message);
        };
        keep(heif::readInfo(data));
        keep(heif::decode(data));
        keep(heif::readMetadata(data));
        keep(heif::rewrite(data, ImageOrientation::Right, {}));
        keep(heif::recodeLosslessly(data, ImageOrientation::Up, {}));
        for (const std::string& refusal : refusals)
            EXPECT_NE(refusal.find("too deeply"), std::string::npos) << refusal;
    }
    // Three deep is within the limit, and the tile alone beside a short chain opens as it is.
    for (bool tileIsPrimary : {false, true}) {
        auto info = heif::readInfo(heicIdentityChain(tile, 3, tileIsPrimary));
        ASSERT_TRUE(info.ok()) << info.error().message;
        EXPECT_EQ(info->pixelWidth, 64);
    }
}

}
