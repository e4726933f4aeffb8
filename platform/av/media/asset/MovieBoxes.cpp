#include "platform/av/media/asset/MovieBoxes.h"

#include <algorithm>

namespace av {

std::vector<MovieBox> MovieBoxes::children(uint64_t from, uint64_t to, Overrun overrun)
{
    std::vector<MovieBox> boxes;
    uint64_t position = from;
    while (position + 8 <= to) {
        uint64_t size = readUnsigned(position, 4);
        MovieBox box{readType(position + 4), position, position + 8, 0};
        if (size == 1) {
            size = readUnsigned(position + 8, 8);
            box.payload = position + 16;
        } else if (size == 0) {
            size = to - position;
        }
        if (size < box.payload - position || !m_file)
            break;
        if (size > to - position) {
            if (overrun == Overrun::EndsList || box.payload > to)
                break;
            size = to - position;
        }
        box.end = position + size;
        boxes.push_back(box);
        position = box.end;
    }
    return boxes;
}

uint64_t MovieBoxes::readUnsigned(uint64_t at, int bytes)
{
    unsigned char buffer[8] = {};
    m_file.seekg(std::streamoff(at));
    m_file.read(reinterpret_cast<char*>(buffer), bytes);
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | buffer[i];
    return value;
}

void MovieBoxes::writeUnsigned(uint64_t at, int bytes, uint64_t value)
{
    unsigned char buffer[8];
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        buffer[i] = static_cast<unsigned char>(value & 0xff);
    m_file.seekp(std::streamoff(at));
    m_file.write(reinterpret_cast<char*>(buffer), bytes);
}

std::string MovieBoxes::readType(uint64_t at)
{
    char type[4] = {};
    m_file.seekg(std::streamoff(at));
    m_file.read(type, 4);
    return std::string(type, 4);
}

std::optional<MovieBox> findBox(const std::vector<MovieBox>& boxes, const std::string& type)
{
    auto found = std::find_if(boxes.begin(), boxes.end(), [&](const MovieBox& box) { return box.type == type; });
    return found == boxes.end() ? std::nullopt : std::optional<MovieBox>(*found);
}

}
