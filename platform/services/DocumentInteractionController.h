#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/foundation/PlistValue.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ui {
class View;
}

// The "open in" menu for one file: the user picks another application, which receives the file with its
// document type (UTI) and annotation. No other application lives here: presenting the menu hands the file on
// at once, and the hand-off is logged and kept as the process's last one.
class DocumentInteractionController {
public:
    struct HandOff {
        std::filesystem::path file;
        std::string uti;
        plist::Dict annotation;
    };

    explicit DocumentInteractionController(std::filesystem::path url) : m_url(std::move(url)) {}

    const std::filesystem::path& url() const { return m_url; }
    void setUTI(std::string uti) { m_uti = std::move(uti); }
    const std::string& UTI() const { return m_uti; }
    void setAnnotation(plist::Dict annotation) { m_annotation = std::move(annotation); }
    const plist::Dict& annotation() const { return m_annotation; }

    // Answers false, offering nothing, when the file is not there.
    bool presentOpenInMenuFromRect(const Rect& rect, ui::View& view, bool animated);

    static std::optional<HandOff> lastHandOff();
    // How many files were handed on in this process.
    static int handOffCount();
    static void clearRecordsForTesting();

private:
    std::filesystem::path m_url;
    std::string m_uti;
    plist::Dict m_annotation;
};
