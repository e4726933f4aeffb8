#pragma once
#include <gmime/gmime.h>

#include <cstdint>
#include <vector>

// What the mail and upload harnesses share: a part's content as a reader decodes it.
namespace fuzzsupport {

inline std::vector<uint8_t> contentOf(GMimePart* part)
{
    GMimeStream* decoded = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part), decoded);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded));
    std::vector<uint8_t> content(bytes->data, bytes->data + bytes->len);
    g_object_unref(decoded);
    return content;
}

}
