/*
 * Tests the HEIF metadata box editor, which rewrites a file's metadata blocks and orientation
 * while keeping the coded picture, and the rewrite fallback used when the editor refuses a file.
 * Fixtures are encoded with heif::encode and then edited. Results are checked by decoding them, by
 * reading the metadata back, and by comparing raw box bytes found with boxAt and topLevelBox.
 * withLocationsAs re-expresses a file's item locations in other versions and field widths, so the
 * editor's parsing of each form can be checked. Damaged files are edited with logging silenced,
 * and the last fixture runs the external exiftool and vips on the output.
 */
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/HeifBoxEditor.h"
#include "platform/graphics/HeifBoxes.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/graphics/PngCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace heifboxeditortests {

namespace {

// A TIFF-structured block with no entries, told apart by its tail.
plist::Data exifBlock(std::string tail)
{
    // The 14 leading bytes are fixed and the tail is appended after them, so two blocks differ
    // only in their tail and its length.
    std::string block = std::string("II*\0\x08\0\0\0\0\0\0\0\0\0", 14) + tail;
    return plist::Data(block.begin(), block.end());
}

// Only the title varies, so packets built from different titles compare unequal.
std::string xmpPacket(const std::string& title)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:title=\""
        + title + "\"/></rdf:RDF></x:xmpmeta>";
}

// Encodes at quality 0.5; on failure it records the encoder's message and returns an empty buffer,
// so the caller's later checks fail rather than the helper.
plist::Data heicOf(const Bitmap& bitmap, ImageOrientation orientation, const heif::MetadataBlocks& metadata)
{
    auto data = heif::encode(bitmap, orientation, 0.5, metadata);
    EXPECT_TRUE(data.ok()) << (data.ok() ? "" : data.error().message);
    return data.ok() ? *data : plist::Data{};
}

// Returns the decoded pixels, or an empty Bitmap after recording the decoder's message.
Bitmap decoded(const plist::Data& data)
{
    auto image = heif::decode(data);
    EXPECT_TRUE(image.ok()) << (image.ok() ? "" : image.error().message);
    return image.ok() ? image->bitmap : Bitmap();
}

void expectSamePixels(const Bitmap& actual, const Bitmap& expected, const std::string& what)
{
    // Sizes are asserted first, so a mismatch stops with the label before pixel buffers of
    // different lengths are compared; EXPECT_TRUE keeps gtest from printing both whole buffers.
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    EXPECT_TRUE(actual.pixels == expected.pixels) << what;
}

// Where the box of this type starts (its size field), searching from `from`.
size_t boxAt(const plist::Data& data, const char* type, size_t from = 0)
{
    // Takes the first match of the four type bytes at or after from, even one inside payload
    // bytes, and steps back four bytes to the size field before it; an absent type is recorded as
    // a failure.
    auto found = std::search(data.begin() + long(from), data.end(), type, type + 4);
    EXPECT_NE(found, data.end()) << type;
    return size_t(found - data.begin()) - 4;
}

plist::Data topLevelBox(const plist::Data& data, const char* type)
{
    size_t position = 0;
    while (position + 8 <= data.size()) {
        // Reads the 32-bit big-endian size at the start of each top-level box.
        size_t size = size_t(data[position]) << 24 | size_t(data[position + 1]) << 16 | size_t(data[position + 2]) << 8
            | data[position + 3];
        // A size below 8 (the end-of-file form 0 and the 64-bit form 1 included) or one running
        // past the end stops the walk, so no box after it is found.
        if (size < 8 || position + size > data.size())
            break;
        // The whole box is returned, header included, so two files' boxes compare byte for byte.
        if (std::equal(type, type + 4, data.begin() + long(position) + 4))
            return plist::Data(data.begin() + long(position), data.begin() + long(position + size));
        position += size;
    }
    ADD_FAILURE() << "no top-level " << type;
    return {};
}

// Writes the value big-endian over four existing bytes; the buffer must already reach at + 4.
void putU32(plist::Data& data, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[at + size_t(i)] = uint8_t(value >> (8 * (3 - i)));
}

// Reads size bytes big-endian and moves at past them; data.at throws rather than reading past the
// end.
uint64_t readBig(const plist::Data& data, size_t& at, int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | data.at(at++);
    return value;
}

// Appends the low size bytes of value, most significant first; a size of 0 appends nothing, which
// is how an absent base offset field is written.
void putBig(plist::Data& data, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        data.push_back(uint8_t(value >> (8 * i)));
}

// The file with its item locations written in another form. Our encoder writes version 1 with every field four
// bytes wide and the media offsets in the base offset; the media data follows the meta box.
plist::Data withLocationsAs(const plist::Data& file, int version, int offsetSize, int lengthSize, int baseSize)
{
    // One location entry as read from the input: its id, construction method, base offset, and
    // (offset, length) extents.
    struct Item {
        uint64_t id, method, base;
        std::vector<std::pair<uint64_t, uint64_t>> extents;
    };
    size_t iloc = boxAt(file, "iloc"), at = iloc;
    // at starts on the iloc size field and advances through the box as each field is read.
    size_t oldSize = readBig(file, at, 4);
    at += 4;
    // These fixed values check that the input is the form described above: version 1, with
    // four-byte offset, length and base fields.
    EXPECT_EQ(readBig(file, at, 4), 0x01000000u);
    EXPECT_EQ(readBig(file, at, 2), 0x4440u);
    std::vector<Item> items(readBig(file, at, 2));
    // The new size starts with the box header, version and flags, the two field-size bytes, and
    // the item count, which widens to four bytes from version 2 on.
    size_t newSize = 8 + 4 + 2 + (version < 2 ? 2 : 4);
    for (Item& item : items) {
        item.id = readBig(file, at, 2);
        item.method = readBig(file, at, 2);
        // Skips the data reference index, which is written back as zero below.
        at += 2;
        item.base = readBig(file, at, 4);
        item.extents.resize(readBig(file, at, 2));
        for (auto& [offset, length] : item.extents)
            offset = readBig(file, at, 4), length = readBig(file, at, 4);
        // Each item adds its id (2 or 4 bytes), a method field from version 1 on, the reference
        // index, baseSize bytes of base, the extent count, and every extent's offset and length;
        // version 2 with sizes 4/8/8 and one extent adds 4 + 2 + 2 + 8 + 2 + 12 = 30 bytes.
        newSize += (version < 2 ? 2 : 4) + (version > 0 ? 2 : 0) + 2 + size_t(baseSize) + 2
            + item.extents.size() * size_t(offsetSize + lengthSize);
    }
    // Every byte after iloc moves by the change in its size, so file offsets into the media data
    // shift by the same amount.
    const int64_t shift = int64_t(newSize) - int64_t(oldSize);
    plist::Data out(file.begin(), file.begin() + long(iloc));
    putBig(out, newSize, 4);
    out.insert(out.end(), {'i', 'l', 'o', 'c', uint8_t(version), 0, 0, 0});
    out.push_back(uint8_t(offsetSize << 4 | lengthSize));
    out.push_back(uint8_t(baseSize << 4));
    putBig(out, items.size(), version < 2 ? 2 : 4);
    for (const Item& item : items) {
        putBig(out, item.id, version < 2 ? 2 : 4);
        if (version > 0)
            putBig(out, item.method, 2);
        putBig(out, 0, 2);
        // Only method 0 bases are file offsets that move with the shifted bytes; bases under other
        // methods are written as read.
        uint64_t base = item.method == 0 ? uint64_t(int64_t(item.base) + shift) : item.base;
        putBig(out, baseSize ? base : 0, baseSize);
        putBig(out, item.extents.size(), 2);
        for (auto [offset, length] : item.extents) {
            // Without a base field, the base is folded into each extent offset so the extents
            // still point at the same bytes.
            putBig(out, baseSize ? offset : base + offset, offsetSize);
            putBig(out, length, lengthSize);
        }
    }
    // Everything after the old iloc follows unchanged.
    out.insert(out.end(), file.begin() + long(iloc + oldSize), file.end());
    const size_t meta = boxAt(out, "meta");
    size_t metaSize = meta;
    // meta encloses iloc and grows by the same shift; its old size is read from the original file
    // at the same position, which the bytes before it leave unmoved.
    putU32(out, meta, uint32_t(int64_t(readBig(file, metaSize, 4)) + shift));
    return out;
}
}

TEST(HeifBoxEditor, NewMetadataAndEachOrientationLeaveTheCodedPictureAsItWas)
{
    const Bitmap source = testimages::photoLikeBitmap(48, 32);
    // The original already carries both blocks, so the edit must replace metadata, not only add
    // it.
    const plist::Data original = heicOf(source, ImageOrientation::Up, {exifBlock("first"), xmpPacket("first")});
    const Bitmap before = decoded(original);
    // The new EXIF block is longer than the old one, so it does not fit in the old block's space.
    const heif::MetadataBlocks fresh{exifBlock("a longer second block"), xmpPacket("second")};
    // All eight orientation values 0 to 7 are applied to an upright file, and each result must
    // decode to the original pixels turned by that orientation.
    for (int value = 0; value < 8; ++value) {
        auto orientation = ImageOrientation(value);
        std::string what = "orientation " + std::to_string(value);
        auto edited = heif::editMetadataBoxes(original, orientation, fresh);
        ASSERT_TRUE(edited.ok()) << edited.error().message;
        expectSamePixels(decoded(*edited), bitmapApplyingOrientation(before, orientation), what);
        auto metadata = heif::readMetadata(*edited);
        ASSERT_TRUE(metadata.ok()) << what;
        EXPECT_EQ(metadata->exifBlock, fresh.exifBlock) << what;
        EXPECT_EQ(metadata->xmpPacket, fresh.xmpPacket) << what;
        // A byte-identical media data box shows that the picture was not coded again.
        EXPECT_EQ(topLevelBox(*edited, "mdat"), topLevelBox(original, "mdat")) << what;
        // The old blocks stay unreferenced in the media data; the rest is the new blocks and their few entries.
        EXPECT_LE(edited->size(), original.size() + fresh.exifBlock.size() + fresh.xmpPacket.size() + 96) << what;
    }
}

TEST(HeifBoxEditor, TurnsComposeWithTheFileOwnAndAlphaTurnsWithThePicture)
{
    // Alpha follows the byte index so it varies across the picture, and premultiplying then ties
    // the colour to it, so alpha that failed to turn with the picture would show.
    Bitmap translucent = testimages::photoLikeBitmap(40, 24);
    for (size_t i = 3; i < translucent.pixels.size(); i += 4)
        translucent.pixels[i] = uint8_t(i % 256);
    premultiplyAlpha(translucent);
    // Each pair is a stored orientation and one added by the edit; the result must equal the
    // stored file's decoded picture turned by the added one, so the two compose.
    for (auto [stored, added] : {std::pair{ImageOrientation::Right, ImageOrientation::Left},
                                 std::pair{ImageOrientation::LeftMirrored, ImageOrientation::Down},
                                 std::pair{ImageOrientation::UpMirrored, ImageOrientation::UpMirrored},
                                 std::pair{ImageOrientation::Right, ImageOrientation::RightMirrored}}) {
        const plist::Data original = heicOf(translucent, stored, {});
        auto edited = heif::editMetadataBoxes(original, added, {});
        ASSERT_TRUE(edited.ok()) << edited.error().message;
        const std::string what = std::to_string(int(stored)) + " then " + std::to_string(int(added));
        const Bitmap turned = decoded(*edited);
        expectSamePixels(turned, bitmapApplyingOrientation(decoded(original), added), what);
        // The size readers state before decoding (libheif's, which vips holds the decoded picture to) is the
        // size the picture decodes to.
        auto info = heif::readInfo(*edited);
        ASSERT_TRUE(info.ok()) << what;
        // Where the composed turn swaps the sides, the header must already report the swapped
        // size.
        EXPECT_EQ(std::pair(info->pixelWidth, info->pixelHeight), std::pair(turned.width, turned.height)) << what;
    }
}

TEST(HeifBoxEditor, MetadataIsAddedReplacedAndRemovedWithoutPilingUp)
{
    const plist::Data bare = heicOf(testimages::photoLikeBitmap(32, 32), ImageOrientation::Up, {});
    // A bare upright file gains both blocks and a Right turn in one edit.
    auto first = heif::editMetadataBoxes(bare, ImageOrientation::Right, {exifBlock("one"), xmpPacket("one")});
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(heif::readMetadata(*first)->exifBlock, exifBlock("one"));

    auto second = heif::editMetadataBoxes(*first, ImageOrientation::Left, {exifBlock("two"), xmpPacket("two")});
    ASSERT_TRUE(second.ok()) << second.error().message;
    auto metadata = heif::readMetadata(*second);
    EXPECT_EQ(metadata->exifBlock, exifBlock("two"));
    EXPECT_EQ(metadata->xmpPacket, xmpPacket("two"));
    // Right then Left is upright again: the rotation property (9 bytes) and its association (1) are gone, and
    // the first blocks with them.
    EXPECT_EQ(second->size(), first->size() - 10);
    expectSamePixels(decoded(*second), decoded(bare), "turned back");

    // Up with empty blocks clears both metadata blocks and leaves the picture upright.
    auto cleared = heif::editMetadataBoxes(*second, ImageOrientation::Up, {});
    ASSERT_TRUE(cleared.ok()) << cleared.error().message;
    metadata = heif::readMetadata(*cleared);
    EXPECT_TRUE(metadata->exifBlock.empty());
    EXPECT_TRUE(metadata->xmpPacket.empty());
    // Only the wider item locations this editor writes remain of it.
    EXPECT_LE(cleared->size(), bare.size() + 16);

    // Media data running to the end of the file by a size of 0 is closed before the metadata's is appended, so
    // the next edit finds that box apart and replaces it.
    plist::Data unbounded = bare;
    // Sets the media data box's size to 0, so it runs to the end of the file.
    putU32(unbounded, boxAt(unbounded, "mdat"), 0);
    auto once = heif::editMetadataBoxes(unbounded, ImageOrientation::Up, {exifBlock("one"), {}});
    ASSERT_TRUE(once.ok()) << once.error().message;
    auto twice = heif::editMetadataBoxes(*once, ImageOrientation::Up, {exifBlock("two"), {}});
    ASSERT_TRUE(twice.ok()) << twice.error().message;
    // The tails "one" and "two" are both three bytes, so equal file sizes hold only if the second
    // block replaced the first instead of being added after it.
    EXPECT_EQ(twice->size(), once->size());
    EXPECT_EQ(heif::readMetadata(*twice)->exifBlock, exifBlock("two"));
    expectSamePixels(decoded(*twice), decoded(bare), "after a box of size 0");
}

TEST(HeifBoxEditor, ReadsEachFormOfItemLocations)
{
    const plist::Data original = heicOf(testimages::photoLikeBitmap(32, 24), ImageOrientation::Up, {});
    const Bitmap before = decoded(original);
    struct Form {
        int version, offsetSize, lengthSize, baseSize;
    };
    for (auto [version, offsetSize, lengthSize, baseSize] :
         {Form{1, 8, 8, 0}, Form{1, 8, 4, 4}, Form{2, 4, 8, 8}, Form{2, 8, 8, 0}}) {
        std::string what = "version " + std::to_string(version) + " sizes " + std::to_string(offsetSize) + "/"
            + std::to_string(lengthSize) + "/" + std::to_string(baseSize);
        const plist::Data form = withLocationsAs(original, version, offsetSize, lengthSize, baseSize);
        // The fixture is checked with the decoder first, so a failure further on points at the
        // editor, not at withLocationsAs.
        expectSamePixels(decoded(form), before, what + " (the fixture itself)");
        auto edited = heif::editMetadataBoxes(form, ImageOrientation::Left, {exifBlock("form"), {}});
        ASSERT_TRUE(edited.ok()) << what << ": " << edited.error().message;
        expectSamePixels(decoded(*edited), bitmapApplyingOrientation(before, ImageOrientation::Left), what);
        EXPECT_EQ(heif::readMetadata(*edited)->exifBlock, exifBlock("form")) << what;
    }
}

TEST(HeifBoxEditor, DamagedFilesAreRefusedAndTheRewriteFallsBack)
{
    const plist::Data original =
        heicOf(testimages::photoLikeBitmap(32, 24), ImageOrientation::Up, {exifBlock("x"), {}});
    const size_t meta = boxAt(original, "meta");
    struct Case {
        const char* name;
        void (*damage)(plist::Data&, size_t meta);
        const char* reason;
    };
    // Each case damages its own copy of the file and names a fragment that the editor's error
    // message must contain.
    const Case cases[] = {
        {"meta cut short", [](plist::Data& d, size_t meta) { d.resize(meta + 40); }, "'meta' does not fit"},
        {"item extent past the end",
         [](plist::Data& d, size_t) {
             // libheif writes the media offsets as four bytes; every one points past the end now.
             size_t iloc = boxAt(d, "iloc");
             size_t mdat = boxAt(d, "mdat");
             // Slides over the first 64 bytes after the iloc header one byte at a time, moving
             // every four-byte value that falls between the mdat start and the file end to 100
             // bytes past the end.
             for (size_t i = iloc + 8; i + 4 <= iloc + 8 + 64 && i + 4 <= mdat; ++i) {
                 uint32_t value = uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3];
                 if (value > mdat && value < d.size())
                     putU32(d, i, uint32_t(d.size()) + 100);
             }
         },
         "outside the file's media data"},
        {"box of size 0 inside meta", [](plist::Data& d, size_t) { putU32(d, boxAt(d, "hdlr"), 0); },
         "claims the rest"},
        {"64-bit size past its parent",
         [](plist::Data& d, size_t) {
             size_t hdlr = boxAt(d, "hdlr");
             // A size of 1 means a 64-bit size follows the type, and the value written there is
             // far larger than the parent box holds.
             putU32(d, hdlr, 1);
             putU32(d, hdlr + 8, 0);
             putU32(d, hdlr + 12, 0x7FFFFFFF);
         },
         "'hdlr' does not fit"},
        {"huge item count", [](plist::Data& d, size_t) { putU32(d, boxAt(d, "ipma") + 12, 0xFFFFFFFF); },
         "ends before its fields"},
        {"huge association index",
         [](plist::Data& d, size_t) {
             size_t ipma = boxAt(d, "ipma");
             // Offset 19 lands on the first association of the first ipma entry, after the 12-byte
             // header, the entry count, the two-byte item id and the association count; 0x7F
             // points it at a property index past the list.
             d[ipma + 12 + 4 + 2 + 1] = 0x7F;
         },
         "a property that is not there"},
    };
    // Logging is silenced for the damaged cases and the previous sink restored afterwards, so the
    // fallback's messages stay out of the output.
    zlog::Sink previous = zlog::setSink([](zlog::Level, std::string_view) {});
    for (const Case& c : cases) {
        plist::Data damaged = original;
        c.damage(damaged, meta);
        // A damage that changed nothing would leave the case passing for the wrong reason, so each
        // copy must differ from the original.
        ASSERT_NE(damaged, original) << c.name;
        auto edited = heif::editMetadataBoxes(damaged, ImageOrientation::Right, {exifBlock("y"), {}});
        EXPECT_FALSE(edited.ok()) << c.name;
        if (!edited.ok()) {
            EXPECT_NE(edited.error().message.find(c.reason), std::string::npos) << edited.error().message;
        }
        // Whatever the fallback makes of it is a readable file or an error, never a crash.
        if (auto rewritten = heif::rewrite(damaged, ImageOrientation::Right, {exifBlock("y"), {}})) {
            EXPECT_TRUE(heif::readInfo(*rewritten).ok()) << c.name;
        }
    }
    zlog::setSink(previous);

    // Bytes after the last box: the reader ignores them, the editor does not, and the picture is coded again.
    plist::Data trailing = original;
    // Three bytes are too few for a box header, so they trail the last box.
    trailing.insert(trailing.end(), {0, 0, 0});
    std::vector<std::string> lines;
    // Captures the log so the test can check that the fallback reports coding the picture again,
    // exactly once.
    previous = zlog::setSink([&](zlog::Level, std::string_view line) { lines.emplace_back(line); });
    auto rewritten = heif::rewrite(trailing, ImageOrientation::Down, {exifBlock("z"), {}});
    zlog::setSink(previous);
    ASSERT_TRUE(rewritten.ok()) << rewritten.error().message;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("coding the picture again"), std::string::npos) << lines[0];
    expectSamePixels(decoded(*rewritten), bitmapApplyingOrientation(decoded(original), ImageOrientation::Down),
                     "fallback");
    EXPECT_EQ(heif::readMetadata(*rewritten)->exifBlock, exifBlock("z"));
}

namespace {

namespace IP = ImageProperty;

// What a command prints, and whether it succeeded.
std::pair<bool, std::string> run(const std::string& command)
{
    std::string output;
    // Redirects stderr into the captured output, so a tool's complaints appear in failure
    // messages.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {false, "cannot run " + command};
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    // Success means pclose reports exit status 0.
    return {pclose(pipe) == 0, output};
}

// Uses a temporary home for its files and requires exiftool and vips on the PATH; SetUp fails the
// test when either cannot run.
class HeifReadersTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        for (const char* tool : {"exiftool -ver", "vips --version"})
            ASSERT_TRUE(run(tool).first) << tool << " is missing: scripts/install-deps installs it";
    }

    // exiftool finds the capture time, maker and model without a warning, and vips decodes the file to the
    // pixels our own decoder gives.
    void expectReadable(const plist::Data& heic, const std::string& time, const std::string& model,
                        const std::string& what)
    {
        SCOPED_TRACE(what);
        const auto file = home() / "saved.heic", png = home() / "saved.png";
        ASSERT_TRUE(files::writeAtomically(file, heic).ok());
        auto [listed, tags] =
            run("exiftool -s -n -DateTimeOriginal -Make -Model -Warning -Error '" + file.string() + "'");
        EXPECT_TRUE(listed) << tags;
        EXPECT_NE(tags.find("DateTimeOriginal                : " + time), std::string::npos) << tags;
        EXPECT_NE(tags.find("Make                            : Tessaro"), std::string::npos) << tags;
        EXPECT_NE(tags.find("Model                           : " + model), std::string::npos) << tags;
        EXPECT_EQ(tags.find("Warning"), std::string::npos) << tags;
        EXPECT_EQ(tags.find("Error"), std::string::npos) << tags;

        // Removes any earlier output, so a failed copy cannot leave a stale PNG to be read.
        std::filesystem::remove(png);
        auto [copied, said] = run("vips copy '" + file.string() + "' '" + png.string() + "'");
        ASSERT_TRUE(copied) << said;
        // vips writes the picture it decoded as PNG, which the project's PNG decoder reads back
        // for the pixel comparison.
        auto byVips = png::decode(files::readFile(png, kTestFileBytes).valueOr({}));
        ASSERT_TRUE(byVips.ok()) << said;
        expectSamePixels(byVips->bitmap, decoded(heic), "vips");
    }
};

// Builds a property dictionary holding the capture time, maker and model, together with
// orientation value 6.
plist::Dict captured(const std::string& time, const std::string& model)
{
    return {{IP::ExifDictionary, plist::Dict{{IP::ExifDateTimeOriginal, time}}},
            {IP::TIFFDictionary, plist::Dict{{IP::TIFFMake, "Tessaro"}, {IP::TIFFModel, model}}},
            {IP::Orientation, 6}};
}

}

// The photo library's copy of a HEIC photo is the stored file with the capture metadata written again: every
// copy, saved once, saved again, or with a meta box grown well past its old size, opens in the readers people use.
TEST_F(HeifReadersTest, ARewrittenHeicOpensInExiftoolAndVipsWithItsCaptureTimeMakerAndModel)
{
    // The stored copy is coded once with its capture metadata; each save after it passes the
    // previous output through imageDataWithProperties.
    auto stored = encodeImage(Image(testimages::photoLikeBitmap(96, 64)), ImageFormat::Heic, 0.8,
                              captured("2024:03:05 14:07:09", "Zentrix"));
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    expectReadable(*stored, "2024:03:05 14:07:09", "Zentrix", "as stored");

    auto saved = imageDataWithProperties(*stored, captured("2025:01:02 03:04:05", "Zentrix 2"));
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    expectReadable(*saved, "2025:01:02 03:04:05", "Zentrix 2", "saved");

    auto again = imageDataWithProperties(*saved, captured("2025:06:07 08:09:10", "Zentrix 3"));
    ASSERT_TRUE(again.ok()) << again.error().message;
    expectReadable(*again, "2025:06:07 08:09:10", "Zentrix 3", "saved again");
    // The second save's metadata took the place of the first's.
    EXPECT_LE(again->size(), saved->size() + 16);

    // A file that carried no metadata and stood upright gains items, references and a rotation: its meta box
    // grows, and the coded picture after it moves.
    auto bare = encodeImage(Image(testimages::photoLikeBitmap(96, 64)), ImageFormat::Heic, 0.8, {});
    ASSERT_TRUE(bare.ok()) << bare.error().message;
    // A 3000-byte model name makes the metadata, and so the meta box, grow well past its old size.
    const std::string longModel(3000, 'Z');
    auto grown = imageDataWithProperties(*bare, captured("2025:01:02 03:04:05", longModel));
    ASSERT_TRUE(grown.ok()) << grown.error().message;
    // Reading both box layouts confirms that the meta box really grew before the readers are
    // tried.
    EXPECT_GT(heif::boxes::readLayout(*grown).meta.box.size, heif::boxes::readLayout(*bare).meta.box.size);
    expectReadable(*grown, "2025:01:02 03:04:05", longModel, "a long model");
}

}
