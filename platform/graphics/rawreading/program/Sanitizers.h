#pragma once

// ZENTRIX_RAW_READER_SANITIZED: whether the address or thread sanitizer builds the raw reader, and so owns its heap.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZENTRIX_RAW_READER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZENTRIX_RAW_READER_SANITIZED 1
#endif
#endif
