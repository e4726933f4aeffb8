#pragma once
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Font.h"

enum class TextAlignment { Left, Center, Right };

// Text broken into lines: at every "\n", and, when a width is given, between words (a word wider than the
// width is broken between characters).
struct TextLayout {
    struct Line {
        std::string text;
        double width = 0;
    };
    std::vector<Line> lines;
    Size size;   // widest line by the number of lines times the line height

    // maxWidth <= 0: no wrapping.
    static TextLayout make(const std::string& text, const Font& font, double maxWidth = 0);
};
