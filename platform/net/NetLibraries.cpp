#include "platform/net/NetLibraries.h"

#include <curl/curl.h>
#include <mutex>
#include <openssl/crypto.h>

namespace net {

void setUpLibraries()
{
    // libcurl's global set-up is not thread-safe: it runs once, after OpenSSL's own, which libcurl's then finds made.
    static std::once_flag done;
    std::call_once(done, [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

}
