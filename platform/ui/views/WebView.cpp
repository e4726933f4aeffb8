/*
 * Turns an HTML string into plain display text without a renderer. One pass over the markup drops
 * tags, hides head, style and script content, counts open bold elements and reads a few entities.
 * A second pass tidies whitespace and blank lines. runsOfHTML groups the tidied lines into bold
 * and regular runs, loadHTMLString makes one multi-line label for each run, and layoutSubviews
 * stacks the labels downwards and sizes the scroll content from their measured heights.
 */
#include "platform/ui/views/WebView.h"

#include "platform/ui/drawing/TextMetrics.h"

#include <cctype>
#include <map>

namespace ui {

namespace {

std::string lowercase(std::string text)
{
    // Each byte is cast to unsigned char because std::tolower is undefined for negative char
    // values.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name of a tag ("p", "/p", "br") from its inside.
std::string tagName(const std::string& inside)
{
    size_t end = 0;
    // The name stops at whitespace, '>' or a '/' after the first character. So "br/" gives "br",
    // "/p" stays "/p", and "P class=x" gives "p".
    while (end < inside.size() && !std::isspace(static_cast<unsigned char>(inside[end])) && inside[end] != '>'
           && !(inside[end] == '/' && end > 0))
        ++end;
    return lowercase(inside.substr(0, end));
}

std::string readEntities(const std::string& text)
{
    static const std::map<std::string, std::string> entities = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}, {"mdash", "\u2014"}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const size_t end = text.find(';', i);
            // end - i <= 8 limits the name to seven characters, so a stray '&' cannot swallow text
            // up to a distant ';'. Unknown or over-long names are copied literally.
            if (end != std::string::npos && end - i <= 8) {
                auto found = entities.find(text.substr(i + 1, end - i - 1));
                if (found != entities.end()) {
                    out += found->second;
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

}

WebView::WebView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white(1)); }

std::string WebView::titleOfHTML(const std::string& html)
{
    const std::string lower = lowercase(html);
    const size_t open = lower.find("<title>");
    if (open == std::string::npos)
        return {};
    const size_t close = lower.find("</title>", open);
    // The search runs on the lowercased copy, but the slice is taken from the original; the
    // offsets match because lowercasing keeps the length. 7 is the length of "<title>", and a
    // missing close tag takes the rest of the page.
    return readEntities(html.substr(open + 7, close == std::string::npos ? std::string::npos : close - open - 7));
}

namespace {

// One character of the shown text and whether it is drawn bold.
struct Shown {
    char c;
    bool bold;
};

// The shown text of a page with each character's weight: runs of blank lines become one empty line, spaces at
// the ends of lines go.
std::vector<Shown> shownText(const std::string& html)
{
    std::vector<Shown> raw;
    bool hidden = false;   // inside <head>, <style> or <script>
    int bold = 0;          // open <b> and <strong> elements
    std::string pending;   // text since the last tag, its entities read at the tag
    auto flush = [&] {
        for (char c : readEntities(pending))
            raw.push_back({c, bold > 0});
        pending.clear();
    };
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '<') {
            // Source newlines become spaces, so line breaks come only from br and p tags.
            if (!hidden)
                pending += html[i] == '\n' ? ' ' : html[i];
            continue;
        }
        const size_t end = html.find('>', i);
        // An unclosed '<' ends the scan; the text before it is still flushed below, and the rest
        // is dropped.
        if (end == std::string::npos)
            break;
        // Pending text is flushed before the tag is read, so its weight is the one in force before
        // this tag changes it.
        flush();
        const std::string name = tagName(html.substr(i + 1, end - i - 1));
        if (name == "head" || name == "style" || name == "script")
            hidden = true;
        else if (name == "/head" || name == "/style" || name == "/script")
            hidden = false;
        else if (!hidden && (name == "br" || name == "/p" || name == "p"))
            raw.push_back({'\n', false});
        else if (name == "b" || name == "strong")
            ++bold;
        else if ((name == "/b" || name == "/strong") && bold > 0)
            --bold;
        // Skips the whole tag; the loop's increment then moves past '>'.
        i = end;
    }
    flush();
    std::vector<Shown> tidy;
    int newlines = 0;
    for (const Shown& each : raw) {
        if (each.c == '\n') {
            while (!tidy.empty() && tidy.back().c == ' ')
                tidy.pop_back();
            // Trailing spaces go before each newline. The counter keeps at most two newlines in a
            // row, so at most one blank line survives, and a newline at the very start is dropped.
            // Example: "a <br><br><br> b" becomes "a\n\nb".
            if (++newlines <= 2 && !tidy.empty())
                tidy.push_back(each);
        } else if (!(each.c == ' ' && (tidy.empty() || tidy.back().c == '\n' || tidy.back().c == ' '))) {
            newlines = 0;
            tidy.push_back(each);
        }
    }
    // Blank lines and spaces at the end are trimmed too, so the text never ends in a newline.
    while (!tidy.empty() && (tidy.back().c == '\n' || tidy.back().c == ' '))
        tidy.pop_back();
    return tidy;
}

}

std::string WebView::textOfHTML(const std::string& html)
{
    std::string text;
    for (const Shown& each : shownText(html))
        text += each.c;
    return text;
}

std::vector<WebView::TextRun> WebView::runsOfHTML(const std::string& html)
{
    std::vector<TextRun> runs;
    const std::vector<Shown> shown = shownText(html);
    size_t start = 0;
    // The <= lets the last line, which has no newline after it, be read; start then passes size()
    // and the loop ends. Empty text yields no runs.
    while (start <= shown.size() && !shown.empty()) {
        size_t end = start;
        while (end < shown.size() && shown[end].c != '\n')
            ++end;
        std::string line;
        // Only a non-empty line can be bold, and spaces do not break boldness.
        bool bold = end > start;
        for (size_t i = start; i < end; ++i) {
            line += shown[i].c;
            bold = bold && (shown[i].bold || shown[i].c == ' ');
        }
        // An empty line stays with the run before it.
        if (!runs.empty() && (runs.back().bold == bold || line.empty()))
            runs.back().text += "\n" + line;
        else
            runs.push_back({line, bold});
        start = end + 1;
    }
    return runs;
}

void WebView::loadHTMLString(const std::string& html)
{
    // Every load is appended, repeats included.
    m_pages.push_back(html);
    m_title = titleOfHTML(html);
    m_text = textOfHTML(html);
    // The old labels are detached first, so the subviews hold only the current page's labels;
    // other subviews of the scroll view stay.
    for (const auto& label : m_textLabels)
        label->removeFromSuperview();
    m_textLabels.clear();
    for (const TextRun& run : runsOfHTML(html)) {
        auto label = std::make_shared<Label>();
        label->setFont(run.bold ? Font::boldSystemFont(17) : Font::systemFont(17));
        label->setNumberOfLines(0);
        label->setText(run.text);
        addSubview(label);
        m_textLabels.push_back(std::move(label));
    }
    // Each new page starts scrolled to the top, and the new labels get no frames until the
    // deferred layout.
    setContentOffset({0, 0});
    setNeedsLayout();
}

void WebView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // A 16-point margin on each side; every label is measured at this width.
    const double width = bounds().width() - 32;
    double y = 12;
    for (const auto& label : m_textLabels) {
        const double height = measureText(label->text(), label->font(), width).height;
        label->setFrame({16, y, width, height});
        y += height;
    }
    // 12 points of top padding and 24 of bottom padding. Example: labels 40 and 60 high give a
    // content height of 136.
    setContentSize({bounds().width(), y + 24});
}

}
