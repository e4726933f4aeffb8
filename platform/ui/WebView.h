#pragma once
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

// The web view stand-in: a loaded HTML page is shown as its title and its text (paragraphs and line breaks
// kept, other markup dropped, the common entities read), scrolling. Every load is recorded.
class WebView : public ScrollView {
public:
    explicit WebView(const Rect& frame = {});

    void loadHTMLString(const std::string& html);
    // The pages loaded, oldest first.
    const std::vector<std::string>& loadedPages() const { return m_pages; }
    const std::string& pageTitle() const { return m_title; }
    const std::string& pageText() const { return m_text; }

    // The text a page shows, and its title (the <title> element's text).
    static std::string textOfHTML(const std::string& html);
    static std::string titleOfHTML(const std::string& html);

    void layoutSubviews() override;

private:
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_textLabel;
    std::vector<std::string> m_pages;
    std::string m_title;
    std::string m_text;
};

}
