#pragma once
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

// The web view stand-in: a loaded HTML page is shown as its text (paragraphs and line breaks kept, bold lines
// drawn bold, other markup dropped, the common entities read), scrolling. Its title, as a browser's, is the
// page's name, not part of what it shows. Every load is recorded.
class WebView : public ScrollView {
public:
    // Consecutive lines of the text drawn alike: a line is bold when all of its text is inside <b> or <strong>.
    struct TextRun {
        std::string text;
        bool bold = false;
        bool operator==(const TextRun&) const = default;
    };

    explicit WebView(const Rect& frame = {});

    void loadHTMLString(const std::string& html);
    // The pages loaded, oldest first.
    const std::vector<std::string>& loadedPages() const { return m_pages; }
    const std::string& pageTitle() const { return m_title; }
    const std::string& pageText() const { return m_text; }
    // The labels the text is drawn in, one a run.
    const std::vector<std::shared_ptr<Label>>& textLabels() const { return m_textLabels; }

    // The text a page shows, the same text in runs of regular and bold lines, and its title (the <title>
    // element's text).
    static std::string textOfHTML(const std::string& html);
    static std::vector<TextRun> runsOfHTML(const std::string& html);
    static std::string titleOfHTML(const std::string& html);

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<Label>> m_textLabels;
    std::vector<std::string> m_pages;
    std::string m_title;
    std::string m_text;
};

}
