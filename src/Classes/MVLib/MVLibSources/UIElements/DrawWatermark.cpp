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

Font stampFont(Size imageSize)
{
    return Font::named(kStampFontName, imageSize.height / 16);
}

}

std::string DrawWatermark::stampText(double date)
{
    return DateFormatter(kStampDateFormat).stringFromDate(date);
}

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
    image = Image(); // our hold on the source ends here, before the text and the read-out
    context.drawText(text, stampRect(size, text).integral(), stampFont(size), kStampColor);
    return context.makeImage();
}

Image DrawWatermark::drawWatermark(const Image& image, const std::string& text)
{
    return stamp(image, text);
}

Image DrawWatermark::imageFromImageReplacing(Image image, double date)
{
    return stamp(std::move(image), stampText(date));
}
