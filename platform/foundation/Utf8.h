#pragma once
#include <string>
#include <string_view>

// UTF-8 checks and conversions to and from the UTF-16 that the platform's file formats use.
namespace utf8 {

bool isValid(std::string_view text);

// Appends the code point; surrogates and values beyond U+10FFFF become U+FFFD.
void append(std::string& out, char32_t codePoint);

// Unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view text);

// `text` must be valid UTF-8 (check with isValid first).
std::u16string toUtf16(std::string_view text);

// Each byte as the code point of the same number (ISO 8859-1).
std::string fromLatin1(std::string_view text);

}
