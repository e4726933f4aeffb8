#pragma once
#include "platform/net/PercentEncoding.h"

#include <cstdint>
#include <span>
#include <string>

namespace net {

struct MultipartFile {
    std::string fieldName;
    std::string fileName;
    std::string mimeType;
    std::span<const uint8_t> data;
};

struct MultipartForm {
    std::string contentType;   // "multipart/form-data; boundary=..."
    std::string body;
};

// A multipart/form-data body: each text field as a part of its own, then the file. The boundary is random and
// never occurs in the content; quotes and line breaks in the file name are replaced, so it cannot end its header.
MultipartForm buildMultipartForm(const QueryItems& fields, const MultipartFile& file);

}
