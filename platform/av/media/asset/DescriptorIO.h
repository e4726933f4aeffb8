#pragma once
#include "platform/foundation/Result.h"

#include <memory>

struct AVIOContext;

namespace av {

// FFmpeg's reads and writes of a file the application opened itself: an I/O context over its descriptor, so that
// FFmpeg is handed what was opened and never a name, which a link swapped in at any moment could point elsewhere.
// The descriptor stays its owner's and must outlive this.
class DescriptorIO {
public:
    enum class Mode { Read, Write };

    static Result<std::unique_ptr<DescriptorIO>> make(int descriptor, Mode mode);
    ~DescriptorIO();
    DescriptorIO(const DescriptorIO&) = delete;
    DescriptorIO& operator=(const DescriptorIO&) = delete;

    // For a format context's `pb`, with AVFMT_FLAG_CUSTOM_IO set there, so that closing the format leaves it alone.
    AVIOContext* context() const { return m_context; }

private:
    DescriptorIO(int descriptor) : m_descriptor(descriptor) {}

    int m_descriptor;
    AVIOContext* m_context = nullptr;
};

}
