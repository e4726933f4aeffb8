/*
 * Makes an easy handle only after the libraries' one-time set-up has run.
 */
#include "platform/net/CurlHandle.h"

#include "platform/net/NetLibraries.h"

namespace net {

CurlHandle makeCurlHandle()
{
    setUpLibraries();
    return CurlHandle(curl_easy_init());
}

}
