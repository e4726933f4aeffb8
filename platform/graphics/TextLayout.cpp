/*
 * Splits text at each newline into paragraphs and wraps each one greedily by words, measuring with
 * the font, breaking a word wider than the line between UTF-8 characters; make then sizes the
 * layout from the widest line and the line count.
 */
#include "platform/graphics/TextLayout.h"

#include <algorithm>

namespace {

// A continuation or unknown lead byte counts as one byte, so a broken sequence still advances a
// byte at a time.
size_t utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

// Appends one paragraph's lines, filling each line with as many words as fit.
void wrapParagraph(const std::string& paragraph, const Font& font, double maxWidth,
                   std::vector<TextLayout::Line>& lines)
{
    // Taking the whole paragraph here is also how an empty paragraph becomes a line, since the
    // loop below adds none for it.
    if (maxWidth <= 0 || font.widthOfText(paragraph) <= maxWidth) {
        lines.push_back({paragraph, font.widthOfText(paragraph)});
        return;
    }
    std::string line;
    size_t pos = 0;
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back({line, font.widthOfText(line)});
        line.clear();
    };
    while (pos < paragraph.size()) {
        size_t space = paragraph.find(' ', pos);
        // Each word keeps its trailing space: "a b" gives "a " and "b". Fit is tested without that
        // space, so a space never pushes a word onto the next line.
        size_t end = space == std::string::npos ? paragraph.size() : space + 1;
        std::string word = paragraph.substr(pos, end - pos);
        pos = end;
        std::string trimmedWord = word.back() == ' ' ? word.substr(0, word.size() - 1) : word;
        if (font.widthOfText(line + trimmedWord) <= maxWidth) {
            line += word;
            continue;
        }
        if (!line.empty())
            flush();
        if (font.widthOfText(trimmedWord) <= maxWidth) {
            line = word;
            continue;
        }
        // A word longer than the line: break it between characters.
        for (size_t i = 0; i < word.size();) {
            size_t n = std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
            std::string character = word.substr(i, n);
            // A character always goes onto an empty line, even one wider than maxWidth, so the
            // loop always advances.
            if (!line.empty() && font.widthOfText(line + character) > maxWidth)
                flush();
            line += character;
            i += n;
        }
    }
    if (!line.empty())
        flush();
}

}

TextLayout TextLayout::make(const std::string& text, const Font& font, double maxWidth)
{
    TextLayout layout;
    size_t start = 0;
    while (true) {
        // A trailing "\n" yields a final empty paragraph: "a\n" gives "a" and "".
        size_t newline = text.find('\n', start);
        wrapParagraph(text.substr(start, newline == std::string::npos ? std::string::npos : newline - start), font,
                      maxWidth, layout.lines);
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }
    double width = 0;
    for (const Line& line : layout.lines)
        width = std::max(width, line.width);
    layout.size = {width, double(layout.lines.size()) * font.lineHeight()};
    return layout;
}
