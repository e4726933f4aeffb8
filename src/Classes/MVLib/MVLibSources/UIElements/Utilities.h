#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// File, address and folder helpers; nothing in the application calls them yet.
class Utilities {
public:
    // The size in bytes of the item itself (a symbolic link is not followed); 0 when it cannot be read.
    static uint64_t getSizeOfFileAtPath(const std::filesystem::path& file);

    // True when something shaped like an e-mail address occurs anywhere in the text (case-insensitive).
    static bool isValidEmailAddress(const std::string& text);

    // The temporary folder's "cch" entry; not created here.
    static std::filesystem::path cacheFolderPath();
};
