#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"

#include <cmath>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"

namespace {

constexpr char kStampFontName[] = "TradeGothicLTCom-BdCn20";
constexpr char kStampDateFormat[] = "MMM d yyyy  HH:mm:ss";
constexpr double kStampMargin = 20;
const Color kStampColor = Color::white(double(0.9f), 1);

// The stamp's face is a narrow condensed bold whose figures are about 0.4 em wide. The installed stand-in sets
// them half again as wide, so at the same size a date stamp runs off the right edge of a portrait movie frame;
// it is drawn smaller by the ratio of the two, which gives the stamp the width the stamp's own face gives it.
constexpr double kStampFigureWidth = 0.4;

Font stampFont(Size imageSize) { return Font::named(kStampFontName, DrawWatermark::stampFontSize(imageSize)); }
}

double DrawWatermark::stampFontSize(Size imageSize)
{
    const double size = imageSize.height / 16;
    static const double figureWidth = TextLayout::make("0", Font::named(kStampFontName, 100)).size.width / 100;
    return figureWidth > kStampFigureWidth ? size * kStampFigureWidth / figureWidth : size;
}

std::string DrawWatermark::stampText(double date) { return DateFormatter(kStampDateFormat).stringFromDate(date); }

Rect DrawWatermark::stampRect(Size imageSize, const std::string& text)
{
    Font font = stampFont(imageSize);
    Size textSize = TextLayout::make(text, font).size;
    return {kStampMargin, imageSize.height - textSize.height - kStampMargin, textSize.width, textSize.height};
}

Image DrawWatermark::stamp(Image image, const std::string& text)
{
    Size size = image.size();
    BitmapContext context(size);
    if (auto drawn = context.drawImage(image, {{0, 0}, size}); !drawn) {
        zlog::warning("date stamp not drawn: ", drawn.error().message);
        return {};
    }
    image = Image();   // our hold on the source ends here, before the text and the read-out
    context.drawText(text, stampRect(size, text).integral(), stampFont(size), kStampColor);
    return context.makeImage();
}

Image DrawWatermark::drawWatermark(const Image& image, const std::string& text) { return stamp(image, text); }

Image DrawWatermark::imageFromImageReplacing(Image image, double date)
{
    return stamp(std::move(image), stampText(date));
}
