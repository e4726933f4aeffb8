#include "platform/net/CurlHandle.h"

#include <mutex>

namespace net {

CurlHandle makeCurlHandle()
{
    // libcurl's global set-up is not thread-safe; it runs once, before the first handle on any thread.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return CurlHandle(curl_easy_init());
}

}
