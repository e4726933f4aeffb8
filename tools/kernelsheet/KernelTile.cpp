#include "tools/kernelsheet/KernelTile.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "platform/foundation/MediaTime.h"
#include "platform/graphics/BitmapContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterRegistry.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalSobelEdgeDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHarrisCornerDetectionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHoughTransformLineDetector.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdedNonMaximumSuppressionFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCrosshairGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioJFAVoronoiFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioLineGenerator.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioMosaicFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioVoronoiConsumerFilter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

namespace {

// The kernels that work on detail (edges, corners, lines) run at about the tile's size, so that the one-pixel
// lines they draw survive the sheet's reduction.
constexpr Size kDetailSize{480, 360};
constexpr double kVoronoiSide = 256;   // seeds carry their position in one byte per axis

Image outputOf(LumioOutput& filter)
{
    return filter.newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
}

void push(LumioPicture& picture)
{
    picture.processImage();
    runSynchronouslyOnVideoProcessingQueue([] {});
}

Image drawn(Size size, const std::function<void(BitmapContext&)>& draw)
{
    BitmapContext context(size, true);
    draw(context);
    return context.makeImage();
}

Image scaled(const Image& image, Size size)
{
    return drawn(size, [&](BitmapContext& context) { (void)context.drawImage(image, Rect({}, size)); });
}

// `layer` (transparent where nothing was drawn) over `base`.
Image overlaid(const Image& base, const Image& layer)
{
    return drawn(base.size(), [&](BitmapContext& context) {
        (void)context.drawImage(base, Rect({}, base.size()));
        (void)context.drawImage(layer, Rect({}, base.size()));
    });
}

// Dark shapes with sharp corners and long straight sides on a light ground, for the corner and line detectors.
Image shapes()
{
    return drawn(kDetailSize, [](BitmapContext& context) {
        context.setFillColor({0.9, 0.9, 0.85, 1});
        context.fillRect(Rect({}, kDetailSize));
        context.setFillColor({0.15, 0.2, 0.35, 1});
        context.fillRect({40, 50, 150, 110});
        context.fillRect({260, 210, 170, 100});
        context.beginPath();
        context.moveTo({300, 40});
        context.lineTo({440, 170});
        context.lineTo({230, 150});
        context.closePath();
        context.fillPath();
        context.fillRect({70, 230, 120, 80});
    });
}

// The photo with its content moved right by a twentieth of its width: a second frame for the kernels that
// compare a frame with the ones before it.
Image moved(const Image& frame)
{
    const Size size = frame.size();
    return drawn(size, [&](BitmapContext& context) {
        (void)context.drawImage(frame, Rect({}, size));
        (void)context.drawImage(frame, Rect({size.width / 20, 0}, size));
    });
}

// Scattered seed pixels, each holding its own position (red x, green y) as the Voronoi stages decode it.
Image voronoiSeeds()
{
    Bitmap seeds{int(kVoronoiSide), int(kVoronoiSide)};
    constexpr int kSeeds = 48;
    for (int seed = 0; seed < kSeeds; ++seed) {
        // A golden-ratio sequence spreads the seeds evenly without a grid's regularity.
        const double fraction = std::fmod(seed * 0.6180339887, 1.0);
        const int x = int((seed + 0.5) / kSeeds * kVoronoiSide);
        const int y = int(fraction * kVoronoiSide);
        uint8_t* pixel = seeds.pixel(x, y);
        pixel[0] = uint8_t(x);
        pixel[1] = uint8_t(y);
        pixel[2] = 0;
        pixel[3] = 255;
    }
    return Image(std::move(seeds));
}

// A lookup table (8 x 8 squares of 64 x 64; blue picks the square, red and green the place in it) that swaps red
// and blue, so that every colour of the photo visibly goes through it.
Image redBlueSwappingLookup()
{
    constexpr int kSide = 512;
    Bitmap table(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int blue = (y / 64) * 8 + x / 64;
            uint8_t* pixel = table.pixel(x, y);
            pixel[0] = uint8_t(blue * 255 / 63);
            pixel[1] = uint8_t((y % 64) * 255 / 63);
            pixel[2] = uint8_t((x % 64) * 255 / 63);
            pixel[3] = 255;
        }
    }
    return Image(std::move(table));
}

std::shared_ptr<LumioPicture> pictureOf(const Image& image) { return makeLumio<LumioPicture>(image); }

// The photo into the first input and `second` into the next free one; the second goes first so that the photo's
// frame finds it in place.
Image withSecondPicture(const std::shared_ptr<LumioOutput>& filter, const Image& photo, const Image& second)
{
    auto input = std::dynamic_pointer_cast<LumioInput>(filter);
    auto first = pictureOf(photo);
    auto other = pictureOf(second);
    const bool hasFirstInput = input->nextAvailableTextureIndex() == 1;
    first->addTarget(input);
    if (!hasFirstInput && input->nextAvailableTextureIndex() == 1)
        other->addTarget(input);
    push(*other);
    push(*first);
    return outputOf(*filter);
}

Image standardFeed(const std::string& className, const std::shared_ptr<LumioOutput>& filter,
                   const KernelSheetSources& sources)
{
    if (auto mosaic = std::dynamic_pointer_cast<LumioMosaicFilter>(filter))
        mosaic->setTileSet("FilterImages/s0005/i0001.jpg");
    if (className != "LumioHistogramGenerator")
        return withSecondPicture(filter, sources.photo, sources.overlay);
    // The chart draws a histogram's bins, so it is given the photo's histogram.
    filter->forceProcessingAtSize({256, 192});
    std::shared_ptr<LumioOutput> histogram = makeLumio<LumioHistogramFilter>(LumioHistogramRGB);
    histogram->addTarget(std::dynamic_pointer_cast<LumioInput>(filter));
    auto photo = pictureOf(sources.photo);
    photo->addTarget(std::dynamic_pointer_cast<LumioInput>(histogram));
    push(*photo);
    return outputOf(*filter);
}

// The photo's frame and then the same frame moved: what changed between them is what these kernels show.
Image twoFrames(const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources& sources)
{
    auto input = std::dynamic_pointer_cast<LumioInput>(filter);
    const Image frame = scaled(sources.photo, {kDetailSize.width * 2, kDetailSize.height * 2});
    auto first = pictureOf(frame);
    first->addTarget(input);
    push(*first);
    first->removeAllTargets();
    auto second = pictureOf(moved(frame));
    second->addTarget(input);
    push(*second);
    return outputOf(*filter);
}

// Directional suppression thins an edge strength across the edge's direction, so it is given the photo's edges.
Image afterEdges(const std::shared_ptr<LumioOutput>& filter, const std::shared_ptr<LumioOutput>& edges,
                 const KernelSheetSources& sources)
{
    edges->forceProcessingAtSize(kDetailSize);
    edges->addTarget(std::dynamic_pointer_cast<LumioInput>(filter));
    auto photo = pictureOf(sources.photo);
    photo->addTarget(std::dynamic_pointer_cast<LumioInput>(edges));
    push(*photo);
    return outputOf(*filter);
}

Image voronoiDiagram(const std::shared_ptr<LumioJFAVoronoiFilter>& voronoi)
{
    voronoi->setSizeInPixels({kVoronoiSide, kVoronoiSide});
    auto seeds = pictureOf(voronoiSeeds());
    seeds->addTarget(voronoi);
    push(*seeds);
    return outputOf(*voronoi);
}

// Green crosshairs over `input` at `points` (0 to 1 across the picture, two floats a point).
Image markedPoints(const Image& input, const std::vector<GLfloat>& points)
{
    auto crosshairs = makeLumio<LumioCrosshairGenerator>();
    crosshairs->forceProcessingAtSize(input.size());
    crosshairs->setCrosshairWidth(25);
    crosshairs->renderCrosshairsFromArray(points.data(), points.size() / 2, MediaTime::zero());
    return overlaid(input, outputOf(*crosshairs));
}

// Every lit pixel of a suppression's output, as points from 0 to 1 across the picture.
std::vector<GLfloat> litPoints(const Image& image)
{
    std::vector<GLfloat> points;
    Result<BitmapRef> bitmap = image.bitmap();
    if (!bitmap)
        return points;
    const Bitmap& pixels = **bitmap;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (pixels.pixel(x, y)[0] > 16)
                points.insert(points.end(), {GLfloat((x + 0.5) / pixels.width), GLfloat((y + 0.5) / pixels.height)});
        }
    }
    return points;
}

// Soft round spots of different brightness, each brightest at one pixel in its middle: the local maxima that
// suppression keeps. (Along an edge the strength is level, so suppression fed edges keeps almost nothing.)
Image spots()
{
    struct Spot {
        Point centre;
        double radius;
        double brightness;
    };
    constexpr Spot kSpots[] = {{{90.5, 80.5}, 60, 1.0},
                               {{240.5, 130.5}, 50, 0.45},
                               {{380.5, 90.5}, 70, 0.85},
                               {{150.5, 260.5}, 70, 0.6},
                               {{340.5, 270.5}, 55, 0.3}};
    return drawn(kDetailSize, [&](BitmapContext& context) {
        context.setFillColor({0, 0, 0, 1});
        context.fillRect(Rect({}, kDetailSize));
        for (const Spot& spot : kSpots) {
            const double side = 2 * spot.radius;
            const double level = spot.brightness;
            context.saveState();
            context.beginPath();
            context.addEllipseInRect({spot.centre.x - spot.radius, spot.centre.y - spot.radius, side, side});
            context.clip();
            context.drawRadialGradient({{0, {level, level, level, 1}}, {1, {0, 0, 0, 1}}}, spot.centre, 0, spot.centre,
                                       spot.radius);
            context.restoreState();
        }
    });
}

Image markedMaxima(const std::shared_ptr<LumioOutput>& filter)
{
    const Image input = spots();
    auto picture = pictureOf(input);
    picture->addTarget(std::dynamic_pointer_cast<LumioInput>(filter));
    push(*picture);
    return markedPoints(input, litPoints(outputOf(*filter)));
}

Image markedCorners(const std::shared_ptr<LumioOutput>& filter)
{
    auto detector = std::dynamic_pointer_cast<LumioHarrisCornerDetectionFilter>(filter);
    std::vector<GLfloat> corners;
    detector->setCornersDetectedBlock(
        [&](const GLfloat* found, unsigned count, const MediaTime&) { corners.assign(found, found + 2 * count); });
    const Image input = shapes();
    auto picture = pictureOf(input);
    picture->addTarget(detector);
    push(*picture);
    detector->setCornersDetectedBlock(nullptr);
    return markedPoints(input, corners);
}

Image markedLines(const std::shared_ptr<LumioOutput>& filter)
{
    auto detector = std::dynamic_pointer_cast<LumioHoughTransformLineDetector>(filter);
    std::vector<GLfloat> lines;
    detector->setLinesDetectedBlock(
        [&](const GLfloat* found, unsigned count, const MediaTime&) { lines.assign(found, found + 2 * count); });
    const Image input = shapes();
    auto picture = pictureOf(input);
    picture->addTarget(detector);
    push(*picture);
    detector->setLinesDetectedBlock(nullptr);
    auto generator = makeLumio<LumioLineGenerator>();
    generator->forceProcessingAtSize(kDetailSize);
    generator->setLineWidth(2);
    generator->renderLinesFromArray(lines.data(), lines.size() / 2, MediaTime::zero());
    return overlaid(input, outputOf(*generator));
}

using Feed = std::function<Image(const std::shared_ptr<LumioOutput>&, const KernelSheetSources&)>;

const std::map<std::string, Feed>& specialFeeds()
{
    static const std::map<std::string, Feed> feeds = {
        {"LumioLookupFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources& sources) {
             return withSecondPicture(filter, sources.photo, redBlueSwappingLookup());
         }},
        {"LumioJFAVoronoiFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) {
             return voronoiDiagram(std::dynamic_pointer_cast<LumioJFAVoronoiFilter>(filter));
         }},
        {"LumioVoronoiConsumerFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources& sources) {
             auto consumer = std::dynamic_pointer_cast<LumioVoronoiConsumerFilter>(filter);
             consumer->setSizeInPixels({kVoronoiSide, kVoronoiSide});
             auto photo = pictureOf(sources.photo);
             photo->addTarget(consumer);
             auto voronoi = makeLumio<LumioJFAVoronoiFilter>();
             voronoi->addTarget(consumer);
             push(*photo);
             voronoiDiagram(voronoi);
             return outputOf(*consumer);
         }},
        {"LumioNonMaximumSuppressionFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) { return markedMaxima(filter); }},
        {"LumioThresholdedNonMaximumSuppressionFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) {
             // Half way: the two dimmest spots' peaks stay unmarked.
             std::dynamic_pointer_cast<LumioThresholdedNonMaximumSuppressionFilter>(filter)->setThreshold(0.5);
             return markedMaxima(filter);
         }},
        {"LumioDirectionalNonMaximumSuppressionFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources& sources) {
             auto suppression = std::dynamic_pointer_cast<LumioDirectionalNonMaximumSuppressionFilter>(filter);
             suppression->setUpperThreshold(0.4);
             suppression->setLowerThreshold(0.1);
             return afterEdges(filter, makeLumio<LumioDirectionalSobelEdgeDetectionFilter>(), sources);
         }},
        {"LumioLineGenerator",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) {
             auto generator = std::dynamic_pointer_cast<LumioLineGenerator>(filter);
             generator->forceProcessingAtSize(kDetailSize);
             generator->setLineWidth(3);
             // Slope and intercept pairs; a slope above 9000 is a vertical line at the intercept.
             const std::vector<GLfloat> lines = {-2, 0, -0.5, 0, 0, 0, 0.5, 0, 2, 0, 10000, -0.6, 10000, 0.6};
             generator->renderLinesFromArray(lines.data(), lines.size() / 2, MediaTime::zero());
             return outputOf(*generator);
         }},
        {"LumioCrosshairGenerator",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) {
             auto generator = std::dynamic_pointer_cast<LumioCrosshairGenerator>(filter);
             generator->forceProcessingAtSize(kDetailSize);
             generator->setCrosshairWidth(21);
             std::vector<GLfloat> points;
             for (GLfloat y : {0.2f, 0.5f, 0.8f})
                 for (GLfloat x : {0.15f, 0.38f, 0.62f, 0.85f})
                     points.insert(points.end(), {x, y});
             generator->renderCrosshairsFromArray(points.data(), points.size() / 2, MediaTime::zero());
             return outputOf(*generator);
         }},
        {"LumioHighPassFilter", twoFrames},
        {"LumioMotionDetector", twoFrames},
        {"LumioHarrisCornerDetectionFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) { return markedCorners(filter); }},
        {"LumioNobleCornerDetectionFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) { return markedCorners(filter); }},
        {"LumioShiTomasiFeatureDetectionFilter",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) { return markedCorners(filter); }},
        {"LumioHoughTransformLineDetector",
         [](const std::shared_ptr<LumioOutput>& filter, const KernelSheetSources&) { return markedLines(filter); }},
    };
    return feeds;
}

}

Image kernelTile(const std::string& className, const KernelSheetSources& sources)
{
    std::shared_ptr<LumioOutput> filter = LumioFilterRegistry::standard().makeFilter(className);
    if (!std::dynamic_pointer_cast<LumioInput>(filter) || !sources.photo || !sources.overlay)
        return {};
    const auto& feeds = specialFeeds();
    const auto special = feeds.find(className);
    return special != feeds.end() ? special->second(filter, sources) : standardFeed(className, filter, sources);
}
