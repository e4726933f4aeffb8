/*
 * Builds a multipart/form-data body from text fields and one file. A boundary is drawn from random
 * nonces until none of the content holds it. Each field then becomes a part, and the file comes
 * last, with its header text passed through headerSafe.
 */
#include "platform/net/MultipartForm.h"

#include "platform/net/OAuth1.h"

#include <algorithm>

namespace net {

namespace {

// std::search scans the file's raw bytes, so binary data is checked as well as the text fields.
bool occursIn(const std::string& boundary, const QueryItems& fields, const MultipartFile& file)
{
    const auto inText = [&](const std::string& text) { return text.find(boundary) != std::string::npos; };
    if (std::any_of(fields.begin(), fields.end(),
                    [&](const auto& field) { return inText(field.first) || inText(field.second); }))
        return true;
    return std::search(file.data.begin(), file.data.end(), boundary.begin(), boundary.end()) != file.data.end();
}

std::string headerSafe(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '"' || c == '\\' || c == '\r' || c == '\n'; }, '_');
    return text;
}

}

MultipartForm buildMultipartForm(const QueryItems& fields, const MultipartFile& file)
{
    std::string boundary;
    // Repeats on the rare collision, each try drawing a fresh 32-character nonce.
    do
        boundary = "----zentrix" + oauth1::randomNonce();
    while (occursIn(boundary, fields, file));

    std::string body;
    body.reserve(file.data.size() + 512 * (fields.size() + 1));
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + headerSafe(name) + "\"\r\n\r\n";
        body += value + "\r\n";
    }
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + headerSafe(file.fieldName) + "\"; filename=\""
        + headerSafe(file.fileName) + "\"\r\n";
    body += "Content-Type: " + headerSafe(file.mimeType) + "\r\n\r\n";
    body.append(file.data.begin(), file.data.end());
    // The closing delimiter adds "--" after the boundary; the CRLF before it ends the file's data.
    body += "\r\n--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, std::move(body)};
}

}
