// The multipart form an upload posts (fields, then the photo): read by GMime's parser as a server would, it
// holds exactly one part per field and the file, each field's value and the file's bytes as given, and no part
// header of anyone else's.
#include "FuzzSupport.h"
#include "MimeSupport.h"
#include "platform/net/MultipartForm.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    // A GMime complaint (a refused argument, a broken structure) is a fault of the caller's: it stops the run.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    g_mime_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    net::QueryItems fields;
    for (int i = input.ConsumeIntegralInRange(0, 3); i > 0; --i) {
        std::string name = input.ConsumeRandomLengthString(32);
        fields.emplace_back(std::move(name), input.ConsumeRandomLengthString(128));
    }
    net::MultipartFile file;
    file.fieldName = input.ConsumeRandomLengthString(16);
    file.fileName = input.ConsumeRandomLengthString(64);
    file.mimeType = input.ConsumeRandomLengthString(32);
    const std::vector<uint8_t> photo = input.ConsumeRemainingBytes<uint8_t>();
    file.data = photo;
    const net::MultipartForm form = net::buildMultipartForm(fields, file);

    const std::string document = "Content-Type: " + form.contentType + "\r\n\r\n" + form.body;
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(document.data(), document.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeObject* object = g_mime_parser_construct_part(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    FUZZ_CHECK(object && GMIME_IS_MULTIPART(object), "the form does not read as parts");
    GMimeMultipart* parts = GMIME_MULTIPART(object);
    FUZZ_CHECK(g_mime_multipart_get_count(parts) == int(fields.size()) + 1, "the form has another number of parts");
    for (int i = 0; i <= int(fields.size()); ++i) {
        GMimeObject* part = g_mime_multipart_get_part(parts, i);
        FUZZ_CHECK(GMIME_IS_PART(part), "a part of the form is not one");
        GMimeHeaderList* headers = g_mime_object_get_header_list(part);
        const int expected = i < int(fields.size()) ? 1 : 2;   // the file's part has its type as well
        FUZZ_CHECK(g_mime_header_list_get_count(headers) == expected, "a part has a header of someone else's");
        const std::vector<uint8_t> content = fuzzsupport::contentOf(GMIME_PART(part));
        if (i < int(fields.size())) {
            const std::string& value = fields[size_t(i)].second;
            FUZZ_CHECK(content == std::vector<uint8_t>(value.begin(), value.end()),
                       "a field's value reads back differently");
        } else {
            FUZZ_CHECK(content == photo, "the file's bytes read back differently");
        }
    }
    g_object_unref(object);
    return 0;
}
