/*
 * Turns an HTML string into a title and plain text with a character scanner, and shows them as two
 * stacked labels in a scroll view. Loading records the page, extracts both strings, resets the
 * scroll offset and asks for layout. Layout measures the text at the current width and sizes the
 * labels and the scrollable content from it.
 */
#include "platform/ui/WebView.h"

#include "platform/ui/TextMetrics.h"

#include <cctype>
#include <map>

namespace ui {

namespace {

std::string lowercase(std::string text)
{
    // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name of a tag ("p", "/p", "br") from its inside.
std::string tagName(const std::string& inside)
{
    size_t end = 0;
    // Stops at whitespace, '>' or a '/' after the first character, so "BR/" gives "br", "/p" keeps
    // its slash and "p class=x" gives "p".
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
            // Only names in the table are read, and the ';' must lie within 8 characters of the
            // '&'. "&amp;" becomes "&", while "&foo;" or an '&' with no ';' stays as written.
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

WebView::WebView(const Rect& frame)
    : ScrollView(frame), m_titleLabel(std::make_shared<Label>()), m_textLabel(std::make_shared<Label>())
{
    setBackgroundColor(Color::white(1));
    m_titleLabel->setFont(Font::boldSystemFont(20));
    m_titleLabel->setNumberOfLines(0);
    m_textLabel->setFont(Font::systemFont(17));
    m_textLabel->setNumberOfLines(0);
    addSubview(m_titleLabel);
    addSubview(m_textLabel);
}

std::string WebView::titleOfHTML(const std::string& html)
{
    const std::string lower = lowercase(html);
    const size_t open = lower.find("<title>");
    if (open == std::string::npos)
        return {};
    const size_t close = lower.find("</title>", open);
    // The search runs on a lowercased copy so the tag matches in any case, while the slice comes
    // from the original at the same offsets; 7 is the length of "<title>". Without a closing tag,
    // the title runs to the end.
    return readEntities(html.substr(open + 7, close == std::string::npos ? std::string::npos : close - open - 7));
}

std::string WebView::textOfHTML(const std::string& html)
{
    std::string text;
    bool hidden = false;   // inside <head>, <style> or <script>
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] != '<') {
            // Line breaks in the source count as spaces.
            if (!hidden)
                text += html[i] == '\n' ? ' ' : html[i];
            continue;
        }
        const size_t end = html.find('>', i);
        // A '<' with no '>' after it ends the text there.
        if (end == std::string::npos)
            break;
        const std::string name = tagName(html.substr(i + 1, end - i - 1));
        if (name == "head" || name == "style" || name == "script")
            hidden = true;
        else if (name == "/head" || name == "/style" || name == "/script")
            hidden = false;
        else if (!hidden && (name == "br" || name == "/p" || name == "p"))
            text += '\n';
        i = end;
    }
    // Runs of blank lines become one empty line; spaces at the ends of lines go.
    std::string tidy;
    int newlines = 0;
    for (char c : readEntities(text)) {
        if (c == '\n') {
            while (!tidy.empty() && tidy.back() == ' ')
                tidy.pop_back();
            // At most two newlines in a row survive, so any longer run leaves a single empty line.
            // Newlines before any text are dropped.
            if (++newlines <= 2 && !tidy.empty())
                tidy += c;
        } else if (!(c == ' ' && (tidy.empty() || tidy.back() == '\n' || tidy.back() == ' '))) {
            newlines = 0;
            tidy += c;
        }
    }
    while (!tidy.empty() && (tidy.back() == '\n' || tidy.back() == ' '))
        tidy.pop_back();
    return tidy;
}

void WebView::loadHTMLString(const std::string& html)
{
    m_pages.push_back(html);
    m_title = titleOfHTML(html);
    m_text = textOfHTML(html);
    m_titleLabel->setText(m_title);
    m_textLabel->setText(m_text);
    setContentOffset({0, 0});
    setNeedsLayout();
}

void WebView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    const double width = bounds().width() - 32;
    const double titleHeight = m_title.empty() ? 0 : measureText(m_title, m_titleLabel->font(), width).height + 12;
    m_titleLabel->setFrame({16, 12, width, titleHeight});
    const double textHeight = measureText(m_text, m_textLabel->font(), width).height;
    m_textLabel->setFrame({16, 12 + titleHeight, width, textHeight});
    // 36 is the 12-point top margin plus 24 below the text; the title's height already includes
    // its 12-point gap.
    setContentSize({bounds().width(), 36 + titleHeight + textHeight});
}

}
