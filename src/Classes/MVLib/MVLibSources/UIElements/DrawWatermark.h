#pragma once
#include <string>

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"

// The date stamp drawn on saved photos: the capture date and time in the bottom-left corner.
class DrawWatermark {
public:
    // The stamp's text for a date (seconds since 1970): "MMM d yyyy  HH:mm:ss" in the device's locale and
    // time zone ("Mar 5 2024  14:07:09").
    static std::string stampText(double date);

    // The stamp font's size on a picture of `imageSize` points: a sixteenth of the picture's height in the
    // stamp's own face, less where the installed face stands in for it with wider figures.
    static double stampFontSize(Size imageSize);
    // Where the stamp's text goes on a picture of `imageSize` points: 20 points from the left and bottom
    // edges, the size of the text in the stamp font.
    static Rect stampRect(Size imageSize, const std::string& text);

    // The picture as shown, upright at scale 1 (one pixel a point), with `text` drawn as the stamp; null
    // when the picture's pixels cannot be read.
    static Image drawWatermark(const Image& image, const std::string& text);
    static Image addDateTime(const Image& image, double date) { return drawWatermark(image, stampText(date)); }

    // As addDateTime, taking over the caller's image and letting it go as soon as it has been drawn, so that
    // a full-size photo and its stamped copy are both held only while the one is drawn into the other.
    // Callers write the result over their own image: photo = imageFromImageReplacing(std::move(photo), date).
    static Image imageFromImageReplacing(Image image, double date);

private:
    static Image stamp(Image image, const std::string& text);
};
