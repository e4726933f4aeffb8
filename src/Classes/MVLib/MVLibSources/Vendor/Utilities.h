#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

// File, address, folder and presentation helpers; nothing in the application calls them yet.
class Utilities {
public:
    // The size in bytes of the item itself (a symbolic link is not followed); 0 when it cannot be read.
    static uint64_t getSizeOfFileAtPath(const std::filesystem::path& file);

    // True when something shaped like an e-mail address occurs anywhere in the text (case-insensitive).
    static bool isValidEmailAddress(const std::string& text);

    // The temporary folder's "cch" entry; not created here.
    static std::filesystem::path cacheFolderPath();

    // Shows `controller` modally over `presenter`, animated; and takes down what `presenter` shows, animated.
    static void presentViewController(std::shared_ptr<ui::ViewController> controller, ui::ViewController& presenter);
    static void dismissViewController(ui::ViewController& presenter);
};
