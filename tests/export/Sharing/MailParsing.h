#pragma once
#include <filesystem>
#include <string>
#include <vector>

// A sent mail read back by GMime's parser, as a mail client would.
struct ParsedMail {
    std::string subject;
    std::string body;
    struct Part {
        std::string mimeType;
        std::string fileName;
        std::vector<unsigned char> data;
    };
    std::vector<Part> attachments;
};

ParsedMail parseMail(const std::filesystem::path& file);
