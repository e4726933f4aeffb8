/*
 * Reads, decodes and writes HEIC through libheif, holding each libheif object in a unique pointer
 * whose deleter calls the library's release, so every error return frees what was made. Every path
 * that reads a file goes through open, which runs checkDecodedSize on the boxes before libheif
 * parses the bytes in place. Decoding yields a premultiplied RGBA bitmap and encoding takes one,
 * converting alpha on the way. rewrite changes orientation and metadata by editing boxes and
 * accepts the result only if it opens again; otherwise it codes the picture again losslessly.
 */
#include "platform/graphics/HeifCodec.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <libheif/heif.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/HeifBoxEditor.h"
#include "platform/graphics/HeifDecodedSize.h"

namespace heif {

namespace {

// Each deleter pairs one libheif allocation with its release call; a unique pointer never calls
// its deleter while it holds null.
struct ContextDeleter {
    void operator()(heif_context* p) const { heif_context_free(p); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
};
struct ImageDeleter {
    void operator()(heif_image* p) const { heif_image_release(p); }
};
struct EncoderDeleter {
    void operator()(heif_encoder* p) const { heif_encoder_release(p); }
};
struct DecodingOptionsDeleter {
    void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
};
struct EncodingOptionsDeleter {
    void operator()(heif_encoding_options* p) const { heif_encoding_options_free(p); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using HeifImage = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;

// Joins the caller's phrase with libheif's own message, as "what: message".
Error heifError(const char* what, const heif_error& error)
{
    return makeError(zlog::concat(what, ": ", error.message));
}

// The file and its primary picture. The context reads the caller's bytes in place.
struct OpenedFile {
    Context context;
    // Declared after the context, so it is destroyed first and the handle is released before the
    // context it came from is freed.
    Handle primary;
};

// Only a file our own look at its boxes accepts is handed to libheif, which follows every reference between
// pictures as it reads the file (a chain of thousands keeps it busy for minutes) and sizes what it decodes by
// the file's word: what decoding would build is known to be within the limits first.
Result<OpenedFile> open(std::span<const uint8_t> data)
{
    // The box check runs before libheif sees the data, and its error is returned as it came.
    if (auto size = checkDecodedSize(data); !size)
        return size.error();
    OpenedFile file{Context(heif_context_alloc()), nullptr};
    // Because nothing is copied, the context points into data, so those bytes must stay alive as
    // long as the returned file.
    heif_error error =
        heif_context_read_from_memory_without_copy(file.context.get(), data.data(), data.size(), nullptr);
    if (error.code != heif_error_Ok)
        return heifError("HEIC data unreadable", error);
    heif_image_handle* handle = nullptr;
    error = heif_context_get_primary_image_handle(file.context.get(), &handle);
    if (error.code != heif_error_Ok)
        return heifError("HEIC data has no picture", error);
    file.primary.reset(handle);
    return file;
}

// The file's primary picture, of a file `open` has checked: the size libheif reports is what the file declares,
// not what a grid or a parameter set makes the decoder build, which the check held to the limits.
Result<HeifImage> decodePrimary(heif_image_handle* handle, heif_colorspace colorspace, heif_chroma chroma)
{
    std::unique_ptr<heif_decoding_options, DecodingOptionsDeleter> options(heif_decoding_options_alloc());
    // Strict decoding turns problems libheif would otherwise tolerate into errors. HDR pictures
    // come out with 8-bit channels, matching the 8-bit bitmap that decode copies rows into.
    options->strict_decoding = 1;
    options->convert_hdr_to_8bit = 1;
    heif_image* image = nullptr;
    heif_error error = heif_decode_image(handle, &image, colorspace, chroma, options.get());
    if (error.code != heif_error_Ok)
        return heifError("HEIC data damaged", error);
    return HeifImage(image);
}

heif_orientation heifOrientation(ImageOrientation orientation)
{
    // libheif numbers its orientations 1 to 8 as EXIF does, so the number casts straight across.
    return heif_orientation(exifOrientationNumber(orientation));
}

Result<Encoder> makeEncoder(heif_context* context, bool lossless, double quality)
{
    heif_encoder* encoder = nullptr;
    heif_error error = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    if (error.code != heif_error_Ok)
        return heifError("no HEVC encoder", error);
    Encoder owned(encoder);
    // x265's default preset takes twice as long for a few per cent smaller files.
    heif_encoder_set_parameter_string(encoder, "preset", "fast");
    // Quality runs from 0 to 1 and becomes libheif's 0 to 100 scale, rounded and clamped: 0.857
    // gives 86 and 1.3 gives 100. With lossless set, quality goes unused.
    if (lossless)
        error = heif_encoder_set_lossless(encoder, 1);
    else
        error = heif_encoder_set_lossy_quality(encoder, std::clamp(int(std::lround(quality * 100)), 0, 100));
    if (error.code != heif_error_Ok)
        return heifError("HEVC encoder refused its settings", error);
    return owned;
}

// The write callback libheif calls with the finished file. userdata is the output passed to
// heif_context_write, and its contents are replaced by the bytes given.
heif_error appendToData(heif_context*, const void* bytes, size_t size, void* userdata)
{
    auto* out = static_cast<plist::Data*>(userdata);
    auto* begin = static_cast<const uint8_t*>(bytes);
    out->assign(begin, begin + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

Result<plist::Data> encodeImage(heif_image* image, bool lossless, double quality, bool keepAlpha,
                                ImageOrientation orientation, const MetadataBlocks& metadata)
{
    // A fresh context, so the encoded picture becomes the primary of a new file holding only it
    // and the given metadata.
    Context context(heif_context_alloc());
    auto encoder = makeEncoder(context.get(), lossless, quality);
    if (!encoder)
        return encoder.error();
    std::unique_ptr<heif_encoding_options, EncodingOptionsDeleter> options(heif_encoding_options_alloc());
    // The orientation goes into the file as a stated turn, while the pixels are coded as given.
    options->save_alpha_channel = keepAlpha;
    options->image_orientation = heifOrientation(orientation);
    heif_image_handle* handle = nullptr;
    heif_error error = heif_context_encode_image(context.get(), image, encoder->get(), options.get(), &handle);
    if (error.code != heif_error_Ok)
        return heifError("HEIC encoding failed", error);
    Handle ownedHandle(handle);
    // An empty block adds no item. Each non-empty one is tied to the new picture, and a failure
    // abandons the whole file.
    if (!metadata.exifBlock.empty()) {
        error = heif_context_add_exif_metadata(context.get(), handle, metadata.exifBlock.data(),
                                               int(metadata.exifBlock.size()));
        if (error.code != heif_error_Ok)
            return heifError("EXIF block not accepted", error);
    }
    if (!metadata.xmpPacket.empty()) {
        error = heif_context_add_XMP_metadata(context.get(), handle, metadata.xmpPacket.data(),
                                              int(metadata.xmpPacket.size()));
        if (error.code != heif_error_Ok)
            return heifError("XMP packet not accepted", error);
    }
    plist::Data out;
    heif_writer writer{1, appendToData};
    error = heif_context_write(context.get(), &writer, &out);
    if (error.code != heif_error_Ok)
        return heifError("HEIC writing failed", error);
    return out;
}

// Keeps the colour description of the source file with the re-coded planes.
void copyColourProfile(const heif_image_handle* handle, heif_image* image)
{
    // Raw ICC profiles of either type are copied with the type tag libheif read. nclx colour
    // information is copied too when present, so a file with both keeps both.
    heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_rICC || type == heif_color_profile_type_prof) {
        std::vector<uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
        if (!profile.empty() && heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok)
            heif_image_set_raw_color_profile(image, type == heif_color_profile_type_rICC ? "rICC" : "prof",
                                             profile.data(), profile.size());
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx) {
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    }
}

}

Result<ImageInfo> readInfo(std::span<const uint8_t> data)
{
    auto file = open(data);
    if (!file)
        return file.error();
    ImageInfo info;
    info.format = ImageFormat::Heic;
    info.pixelWidth = heif_image_handle_get_width(file->primary.get());
    info.pixelHeight = heif_image_handle_get_height(file->primary.get());
    info.hasAlpha = heif_image_handle_has_alpha_channel(file->primary.get());
    return info;
}

Result<DecodedImage> decode(std::span<const uint8_t> data)
{
    auto file = open(data);
    if (!file)
        return file.error();
    // The planes are requested as interleaved RGBA with 8-bit channels whatever the file codes, so
    // each pixel is four bytes.
    auto image = decodePrimary(file->primary.get(), heif_colorspace_RGB, heif_chroma_interleaved_RGBA);
    if (!image)
        return image.error();
    int width = heif_image_get_width(image->get(), heif_channel_interleaved);
    int height = heif_image_get_height(image->get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image->get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return makeError("HEIC data decoded to no pixels");
    DecodedImage decoded;
    decoded.bitmap = Bitmap::uninitialised(width, height);
    // Source rows step by libheif's stride, which may include padding, while each copy is the
    // bitmap's own row length.
    for (int y = 0; y < height; ++y)
        std::memcpy(decoded.bitmap.row(y), plane + size_t(y) * size_t(stride), decoded.bitmap.stride());
    // libheif hands over straight alpha, and the bitmap holds it premultiplied.
    premultiplyAlpha(decoded.bitmap);
    return decoded;
}

Result<MetadataBlocks> readMetadata(std::span<const uint8_t> data)
{
    auto file = open(data);
    if (!file)
        return file.error();
    heif_image_handle* handle = file->primary.get();
    MetadataBlocks blocks;
    // A null type filter counts and lists every metadata block of the primary.
    int count = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, ids.data(), count);
    for (heif_item_id id : ids) {
        std::string type = heif_image_handle_get_metadata_type(handle, id);
        std::string contentType = heif_image_handle_get_metadata_content_type(handle, id);
        std::vector<uint8_t> content(heif_image_handle_get_metadata_size(handle, id));
        // A block whose bytes cannot be read is skipped rather than failing the whole read.
        if (heif_image_handle_get_metadata(handle, id, content.data()).code != heif_error_Ok)
            continue;
        // The first four bytes are a big-endian count of bytes to skip before the TIFF header:
        // with an offset of 6 in a 30-byte item, the block is bytes 10 to 29. The test leaves at
        // least one byte, and an item of four bytes or fewer is ignored.
        if (type == "Exif" && content.size() > 4) {
            // The item starts with the offset from its fifth byte to the TIFF header.
            size_t offset = size_t(content[0]) << 24 | size_t(content[1]) << 16 | size_t(content[2]) << 8 | content[3];
            if (offset < content.size() - 4)
                blocks.exifBlock.assign(content.begin() + 4 + long(offset), content.end());
        } else if (type == "mime" && contentType == "application/rdf+xml") {
            blocks.xmpPacket.assign(content.begin(), content.end());
        }
    }
    return blocks;
}

Result<plist::Data> encode(const Bitmap& bitmap, ImageOrientation orientation, double quality,
                           const MetadataBlocks& metadata)
{
    if (bitmap.isEmpty())
        return makeError("an empty bitmap cannot be encoded as HEIC");
    heif_image* raw = nullptr;
    heif_error error =
        heif_image_create(bitmap.width, bitmap.height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &raw);
    if (error.code != heif_error_Ok)
        return heifError("HEIC picture not made", error);
    HeifImage image(raw);
    error = heif_image_add_plane(raw, heif_channel_interleaved, bitmap.width, bitmap.height, 8);
    if (error.code != heif_error_Ok)
        return heifError("HEIC picture not made", error);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    // The copy is unpremultiplied because libheif takes straight alpha, and the caller's bitmap
    // must stay as it was.
    Bitmap straight = bitmap;
    unpremultiplyAlpha(straight);
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(plane + size_t(y) * size_t(stride), straight.row(y), straight.stride());
    // Coded lossily at the caller's quality, with an alpha plane only when some pixel is not
    // opaque.
    return encodeImage(raw, false, quality, !bitmapIsOpaque(bitmap), orientation, metadata);
}

Result<plist::Data> recodeLosslessly(std::span<const uint8_t> data, ImageOrientation orientation,
                                     const MetadataBlocks& metadata)
{
    auto file = open(data);
    if (!file)
        return file.error();
    // Undefined colourspace and chroma let libheif decode in the picture's own layout rather than
    // converting to RGB.
    auto image = decodePrimary(file->primary.get(), heif_colorspace_undefined, heif_chroma_undefined);
    if (!image)
        return image.error();
    // The colour description travels apart from the planes, so it is set on the decoded image
    // before coding.
    copyColourProfile(file->primary.get(), image->get());
    // Alpha is kept whenever the source had an alpha channel.
    return encodeImage(image->get(), true, 1, heif_image_handle_has_alpha_channel(file->primary.get()), orientation,
                       metadata);
}

Result<plist::Data> rewrite(std::span<const uint8_t> data, ImageOrientation orientation, const MetadataBlocks& metadata)
{
    // The original must pass the same checks as any read before its boxes are edited.
    if (auto file = open(data); !file)
        return file.error();
    // The edited bytes are returned only if they open again, passing both the box check and
    // libheif's parse.
    auto edited = editMetadataBoxes(data, orientation, metadata);
    if (edited && open(*edited))
        return edited;
    // Either failure is logged, with the edit's own reason when it refused. The picture is then
    // coded again losslessly with the wanted orientation and metadata.
    zlog::warning(edited ? std::string("HEIC boxes edited into a file the reader refuses") : edited.error().message,
                  "; coding the picture again losslessly");
    return recodeLosslessly(data, orientation, metadata);
}

}
