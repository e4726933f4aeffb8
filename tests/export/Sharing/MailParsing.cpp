/*
 * Reads a mail file and parses it with GMime into its subject, plain body and decoded attachments,
 * so tests can check what a sent mail carries. Each leaf part of the top-level body is taken in
 * order: a text part without a file name becomes the body, and any other part becomes an
 * attachment with its MIME type, file name (empty if none) and bytes.
 */
#include "tests/export/Sharing/MailParsing.h"

#include "platform/foundation/FileUtil.h"
#include "tests/support/TestFiles.h"

#include <gmime/gmime.h>

ParsedMail parseMail(const std::filesystem::path& file)
{
    ParsedMail parsed;
    auto text = files::readFile(file, kTestFileBytes);
    // A file that cannot be read gives an empty ParsedMail rather than an error.
    if (!text)
        return parsed;
    g_mime_init();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(reinterpret_cast<const char*>(text->data()), text->size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (message) {
        if (const char* subject = g_mime_message_get_subject(message))
            parsed.subject = subject;
        GMimeObject* body = g_mime_message_get_mime_part(message);
        // A single-part message counts as a list of one, so the same loop handles both shapes.
        const int count = GMIME_IS_MULTIPART(body) ? g_mime_multipart_get_count(GMIME_MULTIPART(body)) : 1;
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = GMIME_IS_MULTIPART(body) ? g_mime_multipart_get_part(GMIME_MULTIPART(body), i) : body;
            // Nested multiparts and attached messages are skipped; only leaf parts are read.
            if (!GMIME_IS_PART(part))
                continue;
            char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(part));
            const char* name = g_mime_part_get_filename(GMIME_PART(part));
            if (!name && GMIME_IS_TEXT_PART(part)) {
                char* bodyText = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
                parsed.body = bodyText ? bodyText : "";
                g_free(bodyText);
            } else {
                GMimeStream* decoded = g_mime_stream_mem_new();
                // Writing through the data wrapper undoes the transfer encoding, so the bytes are
                // the attachment's own content.
                g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(GMIME_PART(part)), decoded);
                GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded));
                // The byte array belongs to the memory stream, so it is copied before the stream
                // is released.
                parsed.attachments.push_back({type, name ? name : "", {bytes->data, bytes->data + bytes->len}});
                g_object_unref(decoded);
            }
            g_free(type);
        }
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return parsed;
}
