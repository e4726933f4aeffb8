/*
 * Wraps exiv2 for the rest of the code. initialize sets the library up once per process, and every
 * other function here calls it first, so callers need no set-up order of their own. The EXIF and
 * XMP functions turn exiv2's exceptions and nonzero return codes into Result errors that carry the
 * message or code. orientationInExifBlock reads a block through decodeExifBlock and keeps only an
 * orientation in the valid range.
 */
#include "platform/graphics/Exiv2Support.h"

#include <mutex>

#include "platform/foundation/Log.h"

namespace exiv2support {

namespace {

std::mutex xmpToolkitMutex;

// The XMP toolkit calls this with true to take and false to release one process-wide mutex, which
// serializes its use across threads.
void lockXmpToolkit(void*, bool lock)
{
    if (lock)
        xmpToolkitMutex.lock();
    else
        xmpToolkitMutex.unlock();
}

void logExiv2Message(int level, const char* message)
{
    std::string_view text(message);
    // Trailing newlines are trimmed so each exiv2 message becomes one log line.
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    // Errors and anything worse become warnings; milder messages go to debug.
    zlog::write(level >= Exiv2::LogMsg::error ? zlog::Level::Warning : zlog::Level::Debug,
                zlog::concat("exiv2: ", text));
}

}

void initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler(logExiv2Message);
        // Messages below warn level never reach the handler.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::XmpParser::initialize(lockXmpToolkit, nullptr);
        // The namespace is registered only after the XMP parser is set up, inside the same
        // one-time call.
        Exiv2::XmpProperties::registerNs(kCustomNamespace, kCustomPrefix);
    });
}

Result<void> decodeExifBlock(std::span<const uint8_t> tiffBlock, Exiv2::ExifData& exif)
{
    initialize();
    // A block shorter than the 8-byte TIFF header cannot hold an IFD, so it is refused before
    // exiv2 sees it.
    if (tiffBlock.size() < 8)
        return makeError("EXIF block too short");
    try {
        Exiv2::ExifParser::decode(exif, tiffBlock.data(), uint32_t(tiffBlock.size()));
        return {};
    } catch (const Exiv2::AnyError& error) {
        return makeError(zlog::concat("unreadable EXIF block: ", error.what()));
    }
}

plist::Data encodeExifBlock(const Exiv2::ExifData& exifData)
{
    initialize();
    Exiv2::Blob blob;
    // Always written big-endian, whatever byte order the block was read in.
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exifData);
    return plist::Data(blob.begin(), blob.end());
}

Result<void> decodeXmpPacket(const std::string& packet, Exiv2::XmpData& xmp)
{
    initialize();
    try {
        if (int rc = Exiv2::XmpParser::decode(xmp, packet); rc != 0)
            return makeError(zlog::concat("unreadable XMP packet (code ", rc, ")"));
        return {};
    } catch (const Exiv2::AnyError& error) {
        return makeError(zlog::concat("unreadable XMP packet: ", error.what()));
    }
}

Result<std::string> encodeXmpPacket(const Exiv2::XmpData& xmpData)
{
    initialize();
    try {
        std::string packet;
        // The packet is written without its xpacket wrapper.
        if (int rc = Exiv2::XmpParser::encode(packet, xmpData, Exiv2::XmpParser::omitPacketWrapper); rc != 0)
            return makeError(zlog::concat("XMP packet could not be written (code ", rc, ")"));
        return packet;
    } catch (const Exiv2::AnyError& error) {
        return makeError(zlog::concat("XMP packet could not be written: ", error.what()));
    }
}

int orientationInExifBlock(std::span<const uint8_t> tiffBlock)
{
    Exiv2::ExifData exif;
    if (!decodeExifBlock(tiffBlock, exif))
        return 0;
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // A tag with no values would leave toLong nothing to read.
    if (it == exif.end() || it->count() == 0)
        return 0;
    long value = it->toLong();
    // Values outside 1–8 count as no orientation.
    return value >= 1 && value <= 8 ? int(value) : 0;
}

}
