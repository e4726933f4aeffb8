/*
 * Tests the simulated photo output from request to delivered data. It checks the order of delegate
 * callbacks for still, RAW, RAW-plus-processed and Live Photo captures. JPEG, HEIC and DNG data
 * must decode with the expected size, tags and orientation, and libtiff, exiftool, vips and libraw
 * must read each DNG in agreement with the processed photo of the same shot. Refused requests must
 * throw, and the output's pool of picture buffers must be sized and refilled correctly as photo
 * sizes change. PhotoRecorder stores what each callback carried under a mutex, and tests wait on
 * its call log while the main run loop turns.
 */
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/DngWriter.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/PhotoPipeline.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/media/asset/Asset.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PlatformException.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageFormat.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "tests/av/capture/CaptureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <tiffio.h>
#include <unistd.h>

namespace photooutputtests {

using namespace av;

namespace {

// Records each callback by name, and keeps what it carried.
class PhotoRecorder : public PhotoCaptureDelegate {
public:
    void captureOutputWillBeginCapture(PhotoOutput&, const ResolvedPhotoSettings&) override { log.add("willBegin"); }
    void captureOutputWillCapturePhoto(PhotoOutput&, const ResolvedPhotoSettings&) override { log.add("willCapture"); }
    void captureOutputDidCapturePhoto(PhotoOutput&, const ResolvedPhotoSettings&) override { log.add("didCapture"); }
    // The photo and its error are stored before the name is logged. A test that has seen the name
    // through waitFor therefore finds the photo already stored.
    void captureOutputDidFinishProcessingPhoto(PhotoOutput&, const CapturePhoto& photo,
                                               const std::optional<Error>& error) override
    {
        {
            std::lock_guard lock(mutex);
            photos.push_back(photo);
            errors.push_back(error);
        }
        // The log tells RAW and processed deliveries apart by isRawPhoto, so tests can check that
        // the RAW photo comes first.
        log.add(photo.isRawPhoto() ? "didFinishProcessingRaw" : "didFinishProcessing");
    }
    void captureOutputDidFinishRecordingLivePhotoMovie(PhotoOutput&, const std::filesystem::path&,
                                                       const ResolvedPhotoSettings&) override
    {
        log.add("didFinishRecordingLiveMovie");
    }
    void captureOutputDidFinishProcessingLivePhotoToMovieFile(PhotoOutput&, const std::filesystem::path& path,
                                                              MediaTime duration, MediaTime displayTime,
                                                              const ResolvedPhotoSettings&,
                                                              const std::optional<Error>& error) override
    {
        {
            std::lock_guard lock(mutex);
            moviePath = path;
            movieDuration = duration;
            movieDisplayTime = displayTime;
            movieError = error;
        }
        // The movie's path, duration, display time and error are stored before this name is
        // logged, so tests can read them once they have waited for it.
        log.add("didFinishProcessingLiveMovie");
    }
    void captureOutputDidFinishCapture(PhotoOutput&, const ResolvedPhotoSettings&,
                                       const std::optional<Error>& error) override
    {
        {
            std::lock_guard lock(mutex);
            finishError = error;
        }
        // finishError is set before didFinishCapture is logged, because tests read it as soon as
        // waitFor sees that name.
        log.add("didFinishCapture");
    }

    capturefixtures::CallLog log;
    // Guards the photos, errors, movie fields and finish error that callbacks write. CallLog
    // accepts calls from any thread, and these fields are written alongside it.
    std::mutex mutex;
    std::vector<CapturePhoto> photos;
    std::vector<std::optional<Error>> errors;
    std::filesystem::path moviePath;
    MediaTime movieDuration, movieDisplayTime;
    std::optional<Error> movieError, finishError;
};

// The five callbacks of a plain still capture, in the order every successful or failed still must
// produce.
const std::vector<std::string> stillOrder = {"willBegin", "willCapture", "didCapture", "didFinishProcessing",
                                             "didFinishCapture"};

class PhotoOutputTest : public capturefixtures::CaptureTest {
protected:
    // The camera runs its 640 x 480 format, whose photos are 640 x 480.
    void start(DeviceType type = DeviceType::BuiltInWideAngleCamera)
    {
        output = PhotoOutput::create();
        // A fresh output and session replace any from an earlier start, so a test can call start
        // once per phone.
        running = capturefixtures::runCamera(capturefixtures::camera(type), {output});
        output->setMaxPhotoDimensions({640, 480});
    }
    std::shared_ptr<PhotoRecorder> capture(const PhotoSettings& settings)
    {
        // The returned pointer keeps the recorder alive while its callbacks arrive after
        // capturePhoto has returned.
        auto recorder = std::make_shared<PhotoRecorder>();
        output->capturePhoto(settings, recorder);
        return recorder;
    }
    std::shared_ptr<PhotoOutput> output;
    capturefixtures::RunningCamera running;
};

// Values libtiff reads from the first image of a DNG. A missing field keeps its zero or empty
// default, and sum adds up every sample read.
struct TiffReading {
    uint32_t width = 0, height = 0;
    uint16_t photometric = 0, samples = 0, bits = 0;
    std::vector<uint8_t> pattern;
    std::vector<float> neutral;
    uint64_t sum = 0;
};

TiffReading readDng(const std::filesystem::path& path)
{
    TiffReading r;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    // An unreadable file gives all-zero readings, which the caller's expectations then reject.
    if (!tiff)
        return r;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &r.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &r.height);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &r.photometric);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &r.samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &r.bits);
    uint16_t count = 0;
    uint8_t* pattern = nullptr;
    // The CFA pattern and the as-shot neutral are array tags, returned as a count and a pointer
    // into libtiff's storage. They are copied out before TIFFClose.
    if (TIFFGetField(tiff, TIFFTAG_CFAPATTERN, &count, &pattern))
        r.pattern.assign(pattern, pattern + count);
    uint16_t neutralCount = 0;
    float* neutral = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ASSHOTNEUTRAL, &neutralCount, &neutral))
        r.neutral.assign(neutral, neutral + neutralCount);
    // The row buffer holds width times samples 16-bit values: 640 values for a 640-wide,
    // one-sample mosaic.
    std::vector<uint16_t> row(size_t(r.width) * r.samples);
    for (uint32_t y = 0; y < r.height; ++y) {
        // Reading stops at the first row that fails, so sum then covers only the rows before it.
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
            break;
        for (uint16_t v : row)
            r.sum += v;
    }
    TIFFClose(tiff);
    return r;
}

void writeFile(const std::filesystem::path& path, const plist::Data& data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Whether a command succeeded, and what it printed.
std::pair<bool, std::string> run(const std::string& command)
{
    // The name includes the process id, so test processes running in parallel do not write to each
    // other's output file.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("photo-output-tests-" + std::to_string(::getpid()) + ".txt");
    // Standard output and standard error both go to the file, and the command counts as successful
    // only if the shell returns 0.
    const bool ran = std::system((command + " > '" + out.string() + "' 2>&1").c_str()) == 0;
    std::ifstream file(out);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file is removed after it is read, so the next command starts with a fresh one.
    std::filesystem::remove(out);
    return {ran, text};
}

// A DNG developed by libraw's dcraw_emu as a person's RAW tool does: the camera's white balance, sRGB primaries
// and curve, no brightening, and not turned (the sensor's layout, as the processed photo's pixels are stored).
// Empty when it cannot be developed.
Bitmap developedByLibraw(const std::filesystem::path& dng)
{
    // dcraw_emu writes its result next to the input, named as the input with .ppm added; that file
    // is read below.
    if (!run("dcraw_emu -w -W -o 1 -g 2.4 12.92 -t 0 '" + dng.string() + "'").first)
        return {};
    std::ifstream file(dng.string() + ".ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    // Only an 8-bit binary PPM (P6 with maximum 255) of 1 to 8192 pixels on each side is accepted,
    // before the bitmap is allocated.
    if (!(file >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 || height <= 0
        || width > 8192 || height > 8192)
        return {};
    // Skips the single whitespace byte that ends the PPM header and precedes the pixel data.
    file.get();
    Bitmap bitmap(width, height);
    std::vector<char> rgb(size_t(width) * 3);
    // Each row is read whole, three bytes per pixel, into the bitmap's first three channels; the
    // loop ends early on a short read.
    for (int y = 0; y < height && file.read(rgb.data(), std::streamsize(rgb.size())); ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                bitmap.pixel(x, y)[channel] = uint8_t(rgb[size_t(x) * 3 + size_t(channel)]);
    // A truncated file leaves the stream failed, which yields an empty bitmap instead of a partly
    // filled one.
    return file ? bitmap : Bitmap{};
}
}

TEST_F(PhotoOutputTest, AJpegAndAHeicPhotoComeInThePlatformsOrderAndDecode)
{
    start();
    for (auto codec : {PhotoCodec::JPEG, PhotoCodec::HEVC}) {
        SCOPED_TRACE(photoCodecName(codec));
        // The default settings produce JPEG, so HEIC must be asked for by format.
        auto settings =
            codec == PhotoCodec::JPEG ? PhotoSettings::photoSettings() : PhotoSettings::photoSettingsWithFormat(codec);
        auto recorder = capture(settings);
        ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
        EXPECT_EQ(recorder->log.calls(), stillOrder);
        ASSERT_EQ(recorder->photos.size(), 1u);
        EXPECT_FALSE(recorder->errors[0]);
        const auto& data = recorder->photos[0].fileDataRepresentation();
        ASSERT_TRUE(data);
        EXPECT_EQ(imageFormatOfData(*data), codec == PhotoCodec::JPEG ? ImageFormat::Jpeg : ImageFormat::Heic);
        auto image = Image::decode(*data);
        ASSERT_TRUE(image.ok()) << image.error().message;
        // Shown upright in portrait: 480 wide, 640 high.
        EXPECT_EQ(image->size(), (Size{480, 640}));
        auto properties = copyImageProperties(*data);
        ASSERT_TRUE(properties.ok());
        EXPECT_EQ(properties.value()[ImageProperty::TIFFDictionary][ImageProperty::TIFFMake].stringOr(""), "Apple");
        EXPECT_GT(properties.value()[ImageProperty::ExifDictionary][ImageProperty::ExifExposureTime].numberOr(0), 0);
        // The resolved settings keep the sensor's landscape 640 x 480, while the decoded image
        // above is portrait.
        EXPECT_EQ(recorder->photos[0].resolvedSettings().photoDimensions, (Dimensions{640, 480}));
    }
}

// Bayer RAW and ProRAW alike are the sensor's mosaic, one 16-bit sample a pixel, as a phone's camera writes it.
TEST_F(PhotoOutputTest, RawPhotosAreDngThatLibtiffReads)
{
    struct Case {
        const char* phone;
        bool proRAW;
    };
    // The unknown host phone offers Bayer RAW; the iPhone15,2 model offers ProRAW once it is
    // enabled.
    for (const Case& c : std::initializer_list<Case>{{"x86_64", false}, {"iPhone15,2", true}}) {
        SCOPED_TRACE(c.phone);
        usePhone(c.phone);
        start();
        if (c.proRAW) {
            ASSERT_TRUE(output->isAppleProRAWSupported());
            output->setAppleProRAWEnabled(true);
        }
        // The first RAW format offered. With ProRAW enabled it is the ProRAW one, as the next
        // check confirms.
        uint32_t format = output->availableRawPhotoPixelFormatTypes().front();
        EXPECT_EQ(PhotoOutput::isAppleProRAWPixelFormat(format), c.proRAW);
        auto recorder = capture(PhotoSettings::photoSettingsWithRawPixelFormatType(format));
        ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
        EXPECT_EQ(recorder->log.calls(),
                  (std::vector<std::string>{"willBegin", "willCapture", "didCapture", "didFinishProcessingRaw",
                                            "didFinishCapture"}));
        ASSERT_TRUE(recorder->photos.at(0).fileDataRepresentation());
        auto path = home() / "photo.dng";
        writeFile(path, *recorder->photos[0].fileDataRepresentation());
        TiffReading dng = readDng(path);
        EXPECT_EQ(dng.width, 640u);
        EXPECT_EQ(dng.height, 480u);
        EXPECT_EQ(dng.bits, 16);
        EXPECT_EQ(dng.photometric, PHOTOMETRIC_CFA);
        EXPECT_EQ(dng.samples, 1);
        // In TIFF CFA colour codes, {0, 1, 1, 2} is red, green, green, blue: an RGGB mosaic.
        EXPECT_EQ(dng.pattern, (std::vector<uint8_t>{0, 1, 1, 2}));
        ASSERT_EQ(dng.neutral.size(), 3u);
        // The as-shot neutral has green normalised to 1, with the other two channels relative to
        // it.
        EXPECT_FLOAT_EQ(dng.neutral[1], 1.0f);
        // A nonzero sample sum shows that the mosaic holds a picture and is not blank.
        EXPECT_GT(dng.sum, 0u);
        // The preview readers show in place of the RAW: the processed picture, upright like the JPEG.
        auto preview = dng::readPreview(*recorder->photos[0].fileDataRepresentation());
        ASSERT_TRUE(preview.ok()) << preview.error().message;
        EXPECT_EQ(preview->size(), (Size{480, 640}));
    }
}

// What the readers people use make of a RAW photo: exiftool its tags, vips its samples, and libraw (dcraw_emu,
// white-balanced as shot, in sRGB, laid out as the sensor saw it) the picture the processed photo of the same frame
// shows, block by block within what developing a mosaic changes at the edges of the scene's shapes.
TEST_F(PhotoOutputTest, ARawPhotoDevelopsIntoThePictureOfItsProcessedTwin)
{
    for (const char* phone : {"x86_64", "iPhone15,2"}) {
        SCOPED_TRACE(phone);
        usePhone(phone);
        start();
        // ProRAW is enabled wherever it is supported, so the iPhone15,2 pass develops ProRAW and
        // the host pass develops Bayer RAW.
        if (output->isAppleProRAWSupported())
            output->setAppleProRAWEnabled(true);
        auto recorder = capture(PhotoSettings::photoSettingsWithRawPixelFormatType(
            output->availableRawPhotoPixelFormatTypes().front(), PhotoCodec::JPEG));
        ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
        ASSERT_EQ(recorder->photos.size(), 2u);
        const std::filesystem::path dng = home() / "twin.dng";
        writeFile(dng, *recorder->photos[0].fileDataRepresentation());

        const auto [tagsRead, tags] =
            run("exiftool -s3 -FileType -PhotometricInterpretation -Warning '" + dng.string() + "'");
        EXPECT_TRUE(tagsRead) << tags;
        // -s3 prints values only, so a warning would add a third line to this expected output.
        EXPECT_EQ(tags, "DNG\nColor Filter Array\n");
        const auto [header, vips] = run("vipsheader '" + dng.string() + "'");
        EXPECT_TRUE(header) << vips;
        // vipsheader must report the mosaic as one 16-bit unsigned band of 640 x 480.
        EXPECT_NE(vips.find("640x480 ushort, 1 band"), std::string::npos) << vips;

        const Bitmap developed = developedByLibraw(dng);
        ASSERT_EQ(developed.width, 640);
        ASSERT_EQ(developed.height, 480);
        Result<Image> processed = Image::decode(*recorder->photos[1].fileDataRepresentation());
        ASSERT_TRUE(processed);
        // The twin's bitmap keeps the sensor's landscape layout, 640 wide, matching the developed
        // RAW, which was not turned.
        const BitmapRef twin = processed->bitmap().value();
        ASSERT_EQ(twin->width, 640);
        // Blocks of flat colour match to a level; those holding the clock's small text differ more, as developing a
        // mosaic softens it where the JPEG keeps it sharp.
        constexpr int block = 40;
        // Blocks of 40 tile 640 x 480 into 16 x 12 = 192 blocks, and with three channels each that
        // makes 576 comparisons.
        int worst = 0, total = 0, blocks = 0;
        for (int by = 0; by < 480 / block; ++by)
            for (int bx = 0; bx < 640 / block; ++bx)
                for (int channel = 0; channel < 3; ++channel, ++blocks) {
                    long raw = 0, jpeg = 0;
                    for (int y = by * block; y < (by + 1) * block; ++y)
                        for (int x = bx * block; x < (bx + 1) * block; ++x) {
                            raw += developed.pixel(x, y)[channel];
                            jpeg += twin->pixel(x, y)[channel];
                        }
                    // The mean difference per pixel in one channel of a block. For example, sums
                    // that differ by 16000 over 1600 pixels give 10.
                    const int difference = int(std::abs(raw - jpeg) / (block * block));
                    worst = std::max(worst, difference);
                    total += difference;
                }
        // A single block may differ by up to 12 levels, but across all 576 block-channels the
        // average must stay at 1 level or less.
        EXPECT_LE(worst, 12) << "a block of the developed RAW differs from the processed photo's by " << worst;
        EXPECT_LE(double(total) / blocks, 1.0) << "the developed RAW differs from the processed photo throughout";

        // The preview shown in its place is the processed photo, channel by channel (laid out as the sensor saw it,
        // as the processed photo's pixels are).
        Result<Image> preview = dng::readPreview(*recorder->photos[0].fileDataRepresentation());
        ASSERT_TRUE(preview) << preview.error().message;
        const BitmapRef small = preview->bitmap().value();
        ASSERT_EQ(small->width, 640);
        ASSERT_EQ(small->height, 480);
        for (int channel = 0; channel < 3; ++channel) {
            long difference = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    difference += std::abs(int(small->pixel(x, y)[channel]) - int(twin->pixel(x, y)[channel]));
            // Each channel's mean absolute difference per pixel between the preview and the twin
            // must be at most 2 levels.
            EXPECT_LE(double(difference) / (640 * 480), 2.0) << "channel " << channel << " of the preview";
        }
        // Stops this phone's session before the next pass replaces the output and session.
        running.session->stopRunning();
    }
}

// A RAW photo names its exposure, lens and time as the processed photo of the same shot does, as exiftool and libraw
// read them, and exiftool finds nothing to warn of in it.
TEST_F(PhotoOutputTest, ARawPhotoCarriesTheExifOfItsProcessedTwinAndValidates)
{
    usePhone("iPhone15,2");
    start();
    auto recorder = capture(PhotoSettings::photoSettingsWithRawPixelFormatType(
        output->availableRawPhotoPixelFormatTypes().front(), PhotoCodec::JPEG));
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    ASSERT_EQ(recorder->photos.size(), 2u);
    const std::filesystem::path dng = home() / "shot.dng", jpeg = home() / "shot.jpg";
    writeFile(dng, *recorder->photos[0].fileDataRepresentation());
    writeFile(jpeg, *recorder->photos[1].fileDataRepresentation());

    // Eleven Exif tags covering exposure, lens and time. Each is qualified by the ExifIFD group so
    // only that directory is read.
    const std::string tags = "-ExifIFD:ExposureTime -ExifIFD:FNumber -ExifIFD:ISO -ExifIFD:FocalLength "
                             "-ExifIFD:DateTimeOriginal -ExifIFD:CreateDate -ExifIFD:SubSecTimeOriginal "
                             "-ExifIFD:ExposureCompensation -ExifIFD:Flash -ExifIFD:LensMake -ExifIFD:LensModel";
    const auto [twinRead, twinTags] = run("exiftool -s -n " + tags + " '" + jpeg.string() + "'");
    ASSERT_TRUE(twinRead) << twinTags;
    // With -s, exiftool prints one line per tag found, so eleven lines show that the JPEG carries
    // every tag.
    EXPECT_EQ(std::count(twinTags.begin(), twinTags.end(), '\n'), 11) << twinTags;
    const auto [rawRead, rawTags] = run("exiftool -s -n " + tags + " '" + dng.string() + "'");
    // The DNG must print exactly the same names, values and order as its JPEG twin.
    EXPECT_EQ(rawTags, twinTags);

    const auto [validated, warnings] = run("exiftool -s3 -validate -warning -a '" + dng.string() + "'");
    // The single line OK means exiftool's validation found nothing to warn about.
    EXPECT_EQ(warnings, "OK\n");

    // libraw's account of the shot: what a RAW developer shows beside the picture.
    auto exif = [&](const char* tag) {
        // Reads one Exif tag's number from the JPEG. std::stod stops at the trailing newline that
        // exiftool prints.
        return run("exiftool -s3 -n -ExifIFD:" + std::string(tag) + " '" + jpeg.string() + "'").second;
    };
    const double exposure = std::stod(exif("ExposureTime")), fNumber = std::stod(exif("FNumber"));
    const double focalLength = std::stod(exif("FocalLength")), iso = std::stod(exif("ISO"));
    const auto [identified, libraw] = run("raw-identify -v '" + dng.string() + "'");
    ASSERT_TRUE(identified) << libraw;
    auto field = [&](const std::string& name, const std::string& prefix = "") {
        const size_t at = libraw.find("\n" + name + ": " + prefix);
        // Finds a line starting with the name, ": " and the prefix, and parses the number right
        // after them; the 3 covers the newline and the ": ". For "Shutter: 1/120" with prefix "1/"
        // it reads 120. A missing line gives -1, which fails the comparisons below.
        return at == std::string::npos ? -1.0 : std::atof(libraw.c_str() + at + name.size() + 3 + prefix.size());
    };
    EXPECT_DOUBLE_EQ(field("ISO speed"), iso) << libraw;
    // libraw prints the shutter speed as 1/x, so x is compared with the reciprocal of the Exif
    // exposure time.
    EXPECT_NEAR(field("Shutter", "1/"), 1 / exposure, 0.05) << libraw;
    EXPECT_NEAR(field("Aperture", "f/"), fNumber, 0.05) << libraw;
    EXPECT_NEAR(field("Focal length"), focalLength, 0.05) << libraw;
}

TEST_F(PhotoOutputTest, RawPlusProcessedDeliversBothPhotos)
{
    start();
    auto recorder =
        capture(PhotoSettings::photoSettingsWithRawPixelFormatType(pixelformat::Bayer14RGGB, PhotoCodec::JPEG));
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    EXPECT_EQ(recorder->log.calls(),
              (std::vector<std::string>{"willBegin", "willCapture", "didCapture", "didFinishProcessingRaw",
                                        "didFinishProcessing", "didFinishCapture"}));
    // photoCount numbers the photos of one request from 1: the RAW comes first, then the processed
    // photo.
    EXPECT_EQ(recorder->photos.at(0).photoCount(), 1);
    EXPECT_EQ(recorder->photos.at(1).photoCount(), 2);
    // Both photos report the same request, which expects two photos.
    EXPECT_EQ(recorder->photos[0].resolvedSettings().expectedPhotoCount, 2);
}

TEST_F(PhotoOutputTest, ALivePhotosMovieComesWhenTheClockHasPassedItAndReadsThroughTheMediaLayer)
{
    start();
    output->setLivePhotoCaptureEnabled(true);
    auto settings = PhotoSettings::photoSettingsWithFormat(PhotoCodec::HEVC);
    settings.setLivePhotoMovieFileURL(home() / (newUUIDString() + ".mov"));
    auto recorder = capture(settings);
    ASSERT_TRUE(recorder->log.waitFor("didFinishProcessing"));
    // Drains the work already queued, so the absence of the movie callback is not just work still
    // waiting to run.
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(recorder->log.contains("didFinishRecordingLiveMovie"));   // the clock has not moved on yet

    // The movie runs 1.5 s past the photo, so the manual clock must move that far before the movie
    // can finish.
    dispatch::RunLoop::main().advance(1.5);
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    EXPECT_EQ(
        recorder->log.calls(),
        (std::vector<std::string>{"willBegin", "willCapture", "didCapture", "didFinishProcessing",
                                  "didFinishRecordingLiveMovie", "didFinishProcessingLiveMovie", "didFinishCapture"}));
    EXPECT_FALSE(recorder->movieError);
    // The photo's moment lies 1.5 s into the movie, the middle of its 3 seconds.
    EXPECT_EQ(recorder->movieDisplayTime.seconds(), 1.5);
    auto asset = Asset::create(recorder->moviePath);
    auto tracks = asset->tracksWithMediaType(MediaType::Video);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->codecName(), "h264");
    EXPECT_EQ(tracks[0]->naturalSize(), (Size{640, 480}));
    EXPECT_NEAR(asset->duration().seconds(), 3.0, 0.05);
    // 90 frames at 30 per second make 3 seconds.
    EXPECT_EQ(recorder->movieDuration, MediaTime::make(90, 30));
    EXPECT_TRUE(asset->tracksWithMediaType(MediaType::Audio).empty());   // no microphone in the session
}

// With the microphone in the session, the movie carries what it heard over the movie's whole length.
TEST_F(PhotoOutputTest, ALivePhotosMovieHasTheMicrophonesSoundWhenTheSessionHasAMicrophone)
{
    start();
    auto microphone =
        CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio));
    ASSERT_TRUE(microphone.ok());
    running.session->addInput(*microphone);
    output->setLivePhotoCaptureEnabled(true);
    auto settings = PhotoSettings::photoSettingsWithFormat(PhotoCodec::HEVC);
    settings.setLivePhotoMovieFileURL(home() / (newUUIDString() + ".mov"));
    auto recorder = capture(settings);
    ASSERT_TRUE(recorder->log.waitFor("didFinishProcessing"));
    dispatch::RunLoop::main().advance(1.5);
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    ASSERT_FALSE(recorder->movieError) << recorder->movieError->message;

    auto asset = Asset::create(recorder->moviePath);
    auto sound = asset->tracksWithMediaType(MediaType::Audio);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0]->codecName(), "aac");
    // The sound spans the whole 3-second movie, just as the video track does.
    EXPECT_NEAR(sound[0]->timeRange().duration.seconds(), 3.0, 0.05);
    EXPECT_NEAR(asset->tracksWithMediaType(MediaType::Video).at(0)->timeRange().duration.seconds(), 3.0, 0.05);
}

TEST_F(PhotoOutputTest, AnInjectedErrorReachesTheProcessingAndTheFinish)
{
    start();
    output->simulateNextCaptureError(Error{"Disk full", captureerror::DiskFull});
    auto recorder = capture(PhotoSettings::photoSettings());
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    // A failed capture still makes every callback of a still, in order. It delivers no data, and
    // the error appears on both the processing and finish callbacks.
    EXPECT_EQ(recorder->log.calls(), stillOrder);
    EXPECT_FALSE(recorder->photos.at(0).fileDataRepresentation());
    ASSERT_TRUE(recorder->errors.at(0));
    EXPECT_EQ(recorder->errors[0]->code, captureerror::DiskFull);
    ASSERT_TRUE(recorder->finishError);
    EXPECT_EQ(recorder->finishError->code, captureerror::DiskFull);

    // Only that request fails.
    auto next = capture(PhotoSettings::photoSettings());
    ASSERT_TRUE(next->log.waitFor("didFinishCapture"));
    EXPECT_TRUE(next->photos.at(0).fileDataRepresentation());
}

TEST_F(PhotoOutputTest, RequestsThePlatformWouldRefuseThrow)
{
    start();
    auto used = PhotoSettings::photoSettings();
    // This capture uses up the settings in used, so passing them again below must throw.
    auto recorder = capture(used);
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    auto live = PhotoSettings::photoSettings();
    live.setLivePhotoMovieFileURL(home() / "live.mov");
    auto tooLarge = PhotoSettings::photoSettings();
    tooLarge.setMaxPhotoDimensions({4032, 3024});
    auto depth = PhotoSettings::photoSettings();
    depth.setDepthDataDeliveryEnabled(true);
    auto flash = PhotoSettings::photoSettings();
    flash.setFlashMode(FlashMode::On);   // the unknown phone has no flash
    auto proRaw = PhotoSettings::photoSettingsWithRawPixelFormatType(pixelformat::AppleProRAW);
    // Each case must throw PlatformException from the call itself.
    for (const Case& c : std::vector<Case>{
             {"settings used twice", [&] { output->capturePhoto(used, recorder); }},
             {"a live movie without live capture", [&] { output->capturePhoto(live, recorder); }},
             {"photos larger than the output's", [&] { output->capturePhoto(tooLarge, recorder); }},
             {"depth the output does not deliver", [&] { output->capturePhoto(depth, recorder); }},
             {"a flash the camera lacks", [&] { output->capturePhoto(flash, recorder); }},
             {"a RAW format not offered", [&] { output->capturePhoto(proRaw, recorder); }},
             {"ProRAW on a phone without it", [&] { output->setAppleProRAWEnabled(true); }},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.request(), PlatformException);
    }
    running.session->stopRunning();
    // A stopped session refuses new captures as well.
    EXPECT_THROW(output->capturePhoto(PhotoSettings::photoSettings(), recorder), PlatformException);
    // Waits for the one accepted capture to finish before the test ends.
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
}

TEST_F(PhotoOutputTest, PortraitPhotosCarryDepthAndMatte)
{
    usePhone("iPhone15,2");
    start(DeviceType::BuiltInDualWideCamera);
    ASSERT_TRUE(output->isDepthDataDeliverySupported());
    // Portrait matte support is reported only once depth delivery has been enabled on the output.
    EXPECT_FALSE(output->isPortraitEffectsMatteDeliverySupported());   // not before depth is on
    output->setDepthDataDeliveryEnabled(true);
    output->setPortraitEffectsMatteDeliveryEnabled(true);
    auto settings = PhotoSettings::photoSettings();
    settings.setDepthDataDeliveryEnabled(true);
    settings.setPortraitEffectsMatteDeliveryEnabled(true);
    auto recorder = capture(settings);
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    const CapturePhoto& photo = recorder->photos.at(0);
    ASSERT_TRUE(photo.depthData());
    const DepthData& depth = *photo.depthData();
    // The depth map holds one value for each pixel of its dimensions.
    EXPECT_EQ(depth.depthMap.size(), size_t(depth.dimensions.width) * size_t(depth.dimensions.height));
    EXPECT_LT(*std::min_element(depth.depthMap.begin(), depth.depthMap.end()), 5.0f);   // the subject
    ASSERT_TRUE(photo.portraitEffectsMatte());
    EXPECT_EQ(photo.portraitEffectsMatte()->dimensions, (Dimensions{320, 240}));
    // At least some matte pixels are fully foreground, with value 255.
    EXPECT_NE(std::count(photo.portraitEffectsMatte()->matte.begin(), photo.portraitEffectsMatte()->matte.end(), 255),
              0);
}

TEST_F(PhotoOutputTest, APhotoAtExactlyTheOutputsMaximumIsTaken)
{
    start();
    auto settings = PhotoSettings::photoSettings();
    // Asking for exactly the output's maximum, 640 x 480 here, is accepted, unlike the larger
    // request refused in the test above.
    settings.setMaxPhotoDimensions(output->maxPhotoDimensions());
    auto recorder = capture(settings);
    ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    EXPECT_FALSE(recorder->errors.at(0));
    EXPECT_TRUE(recorder->photos.at(0).fileDataRepresentation());
    EXPECT_EQ(recorder->photos[0].resolvedSettings().photoDimensions, (Dimensions{640, 480}));
}

TEST_F(PhotoOutputTest, AutoFlashFiresInTheDarkOnly)
{
    usePhone("iPhone15,2");
    start();
    struct Case {
        const char* scene;
        double exposureProduct;
        bool fired;
    };
    for (const Case& c : {Case{"bright", 100.0 / 60, false}, Case{"dark", 100.0 * 1000, true}}) {
        SCOPED_TRACE(c.scene);
        SceneConditions scene = CaptureSystem::instance().scene();
        scene.exposureProduct = c.exposureProduct;
        CaptureSystem::instance().setScene(scene);
        auto settings = PhotoSettings::photoSettings();
        settings.setFlashMode(FlashMode::Auto);
        auto recorder = capture(settings);
        ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
        // Auto mode is resolved per shot: the flash is enabled in the dark scene only.
        EXPECT_EQ(recorder->photos.at(0).resolvedSettings().isFlashEnabled, c.fired);
        const plist::Dict properties = copyImageProperties(*recorder->photos[0].fileDataRepresentation()).value();
        EXPECT_EQ(properties.at(ImageProperty::ExifDictionary)["Flash"].numberOr(0), c.fired ? 0x19 : 0x10);
    }
}

TEST_F(PhotoOutputTest, ALivePhotosMovieIsAtMost1440PixelsOnItsLongSide)
{
    usePhone("iPhone15,2");
    output = PhotoOutput::create();
    running =
        capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {output}, 1920, 1080);
    output->setLivePhotoCaptureEnabled(true);
    auto settings = PhotoSettings::photoSettings();
    settings.setLivePhotoMovieFileURL(home() / (newUUIDString() + ".mov"));
    auto recorder = capture(settings);
    ASSERT_TRUE(recorder->log.waitFor("didFinishProcessing"));
    // The movie is written at these dimensions (see the movie test above for the written file).
    EXPECT_EQ(recorder->photos.at(0).resolvedSettings().livePhotoMovieDimensions, (Dimensions{1440, 810}));
}

TEST_F(PhotoOutputTest, PhotosCarryTheOrientationThatShowsThemUprightFrontAndBack)
{
    usePhone("iPhone15,2");
    struct Case {
        DevicePosition position;
        VideoOrientation held;
        int exif;
    };
    // LandscapeRight, the sensor's own orientation, needs no turn and gets 1. The front and back
    // cameras share the same value for each way the phone is held.
    const Case cases[] = {
        {DevicePosition::Back, VideoOrientation::Portrait, 6},
        {DevicePosition::Back, VideoOrientation::PortraitUpsideDown, 8},
        {DevicePosition::Back, VideoOrientation::LandscapeRight, 1},
        {DevicePosition::Back, VideoOrientation::LandscapeLeft, 3},
        // The front camera's photos come as its sensor sees them, unmirrored (only its preview mirrors).
        {DevicePosition::Front, VideoOrientation::Portrait, 6},
        {DevicePosition::Front, VideoOrientation::PortraitUpsideDown, 8},
        {DevicePosition::Front, VideoOrientation::LandscapeRight, 1},
        {DevicePosition::Front, VideoOrientation::LandscapeLeft, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position == DevicePosition::Front ? "front " : "back ")
                     + std::to_string(int(c.held)));
        std::shared_ptr<CaptureDevice> camera;
        // Takes the first video device found at the wanted position.
        for (const auto& device : CaptureDevice::devicesWithMediaType(MediaType::Video))
            if (!camera && device->position() == c.position)
                camera = device;
        ASSERT_TRUE(camera);
        output = PhotoOutput::create();
        running = capturefixtures::runCamera(camera, {output});
        output->connectionWithMediaType(MediaType::Video)->setVideoOrientation(c.held);
        auto recorder = capture(PhotoSettings::photoSettings());
        ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
        const plist::Dict properties = copyImageProperties(*recorder->photos.at(0).fileDataRepresentation()).value();
        EXPECT_EQ(properties.at(ImageProperty::Orientation).numberOr(0), c.exif);
        // Stops this case's session before the next case replaces the output and session.
        running.session->stopRunning();
    }
}

// The sensor's photo buffers are made ahead for each size set; a size replaced before its buffers are all made
// stops their making, so quick format changes never hold several pools of full-size buffers.
TEST_F(PhotoOutputTest, APhotoSizeReplacedStopsFillingItsPool)
{
    output = PhotoOutput::create();
    const std::vector<Dimensions> sizes{{1920, 1080}, {1080, 1920}, {1920, 1440}, {1280, 720}};
    // All four sizes are set back to back on the main thread, with no run-loop turn between them.
    for (Dimensions size : sizes)
        output->setMaxPhotoDimensions(size);
    // Waits until the pool for the last size is complete.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return output->picturePoolPrepared(); }));
    // The last size's buffers, and of each replaced pool only those made before its size changed: fewer than its
    // full count (how many depends on how soon the main thread moved on, which a loaded machine delays).
    const size_t inFlight = size_t(PhotoOutput::picturesInFlight(sizes.back()));
    size_t replacedShort = 0;
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
        replacedShort += std::max<size_t>(1, size_t(PhotoOutput::picturesInFlight(sizes[i])) - 1);
    EXPECT_GE(output->pictureBufferAllocations(), inFlight);
    // The total must lie between the last pool alone and that pool plus every replaced size's
    // allowance.
    EXPECT_LE(output->pictureBufferAllocations(), inFlight + replacedShort);
}

// A size replaced while its pool is being filled: the pool stops at the buffer under way, rather than filling up
// beside the new size's pool. Its buffers are large, so that the change comes long before it could be full.
TEST_F(PhotoOutputTest, APhotoSizeReplacedWhileItsPoolFillsStopsThere)
{
    const Dimensions large{4032, 3024}, small{640, 480};
    const size_t first = size_t(PhotoOutput::picturesInFlight(large));
    if (first < 3)
        GTEST_SKIP() << "too few buffers in flight to tell a stopped pool from a full one";
    output = PhotoOutput::create();
    output->setMaxPhotoDimensions(large);
    // Waits for the first large buffer, so the size changes while that pool is still being filled.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return output->pictureBufferAllocations() > 0; }));
    output->setMaxPhotoDimensions(small);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return output->picturePoolPrepared(); }));
    // Fewer than the small pool plus the full large pool shows that the large pool stopped short.
    EXPECT_LT(output->pictureBufferAllocations(), size_t(PhotoOutput::picturesInFlight(small)) + first)
        << "the first size's pool went on after its size was replaced";
}

// However many places the machine's pipeline has, the photos of a size in flight at once hold no more than the
// pictures' memory aim (one photo whose picture alone is larger goes by itself), and a small photo takes one place.
TEST(PhotoOutputPictures, PhotosInFlightStayWithinThePicturesMemory)
{
    const Dimensions sizes[] = {{640, 480},   {1440, 1080}, {1920, 1440}, {2016, 1512}, {3088, 2316},
                                {3264, 2448}, {4032, 3024}, {4032, 2268}, {8064, 6048}, {12000, 9000}};
    for (int places : {1, 2, 3, 4, 6, 8, 12, 16, 24, 64})
        for (Dimensions size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " on "
                         + std::to_string(places) + " places");
            // At 4 bytes per pixel, 640 x 480 comes to 1,228,800 bytes.
            const size_t pictureBytes = size_t(size.width) * size_t(size.height) * 4;
            const int inFlight = PhotoOutput::picturesInFlight(size, places);
            EXPECT_GE(inFlight, 1);
            // The photos in flight fit the memory aim, unless a single picture alone exceeds it,
            // in which case one photo is in flight.
            EXPECT_LE(size_t(inFlight) * pictureBytes, std::max(PhotoOutput::picturesMemory, pictureBytes));
            // Photos in flight times the places each one takes never exceeds the places the
            // pipeline has.
            EXPECT_LE(inFlight * PhotoOutput::pipelinePlaces(size, places), places);
            // When a picture for every place fits within the aim, every place is used.
            if (pictureBytes * size_t(places) <= PhotoOutput::picturesMemory) {
                EXPECT_EQ(inFlight, places);
            }
        }
}

// A 48 MP picture is nearly 200 MB: its photos take one buffer, made ahead once and reused, however many are asked
// for at once, where a camera's pool of small pictures keeps one for each photo the pipeline runs at once.
TEST_F(PhotoOutputTest, FortyEightMegapixelPhotosShareOneBuffer)
{
    // At 8064 x 6048 x 4 = 195,084,288 bytes the picture gets one buffer, whereas 640 x 480 gets
    // the pipeline's default count.
    EXPECT_EQ(PhotoOutput::picturesInFlight({8064, 6048}), 1);
    EXPECT_EQ(PhotoOutput::picturesInFlight({640, 480}), PhotoPipeline::defaultMaxInFlight());
    usePhone("iPhone15,2");
    output = PhotoOutput::create();
    running =
        capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {output}, 1920, 1440);
    output->setMaxPhotoDimensions({8064, 6048});
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return output->picturePoolPrepared(); }));
    EXPECT_EQ(output->pictureBufferAllocations(), 1u);
    std::vector<std::shared_ptr<PhotoRecorder>> recorders;
    // Three captures requested at once all draw on the single buffer, and the allocation count
    // stays at 1.
    for (int i = 0; i < 3; ++i)
        recorders.push_back(capture(PhotoSettings::photoSettings()));
    for (const auto& recorder : recorders) {
        ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
        ASSERT_TRUE(recorder->photos.at(0).fileDataRepresentation());
        EXPECT_EQ(recorder->photos[0].resolvedSettings().photoDimensions, (Dimensions{8064, 6048}));
    }
    EXPECT_EQ(output->pictureBufferAllocations(), 1u);
}

// Photos asked for faster than the sensor makes frames each take a frame of their own, so a burst's photos show
// their own moments of the scene; and their pictures come from a pool made when the photo size is set, so a long
// run allocates no picture memory at all.
TEST_F(PhotoOutputTest, SuccessivePhotosAreSuccessiveFramesDrawnInReusedBuffers)
{
    start();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return output->picturePoolPrepared(); }));
    const size_t prepared = output->pictureBufferAllocations();
    // The pool is made when the size is set, with one buffer for each photo that can be in flight.
    EXPECT_EQ(prepared, size_t(PhotoOutput::picturesInFlight({640, 480})));
    constexpr int photos = 50;
    std::vector<std::shared_ptr<PhotoRecorder>> recorders;
    for (int i = 0; i < photos / 2; ++i) {
        recorders.push_back(capture(PhotoSettings::photoSettings()));   // the clock does not move between them
        // Waiting for each capture before asking for the next makes the first half strictly one
        // after another.
        ASSERT_TRUE(recorders.back()->log.waitFor("didFinishCapture"));
    }
    // Asked for at once, they take no more buffers than photos can be in flight.
    for (int i = photos / 2; i < photos; ++i)
        recorders.push_back(capture(PhotoSettings::photoSettings()));
    for (const auto& recorder : recorders)
        ASSERT_TRUE(recorder->log.waitFor("didFinishCapture"));
    // Fifty photos leave the allocation count where the pool set it, so no picture memory was
    // allocated for them.
    EXPECT_EQ(output->pictureBufferAllocations(), prepared);

    // previous starts empty, so the first photo is compared against no pixels.
    PixelBytes previous;
    for (int i = 0; i < photos; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(recorders[size_t(i)]->photos.size(), 1u);
        const CapturePhoto& photo = recorders[size_t(i)]->photos.front();
        auto image = Image::decode(*photo.fileDataRepresentation());
        ASSERT_TRUE(image);
        auto bitmap = image->bitmap();
        ASSERT_TRUE(bitmap);
        PixelBytes pixels = (*bitmap)->pixels;
        EXPECT_NE(pixels, previous);   // the shapes have moved and the clock has changed
        previous = std::move(pixels);
    }
}

}
