#include "platform/net/Reachability.h"

#include "platform/foundation/Log.h"
#include "platform/net/CurlHandle.h"

namespace net {

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string hostName)
{
    return std::make_shared<Reachability>(std::move(hostName));
}

NetworkStatus Reachability::currentReachabilityStatus() const
{
    // A host name carries no scheme, path or credentials; anything else is not a host to reach.
    if (m_hostName.empty() || m_hostName.find_first_of("/@?# \t\r\n") != std::string::npos)
        return NetworkStatus::NotReachable;

    CurlHandle curl = makeCurlHandle();
    if (!curl)
        return NetworkStatus::NotReachable;
    const std::string url = "http://" + m_hostName + "/";
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Resolve and connect only, through curl's own resolver thread so that the time-out bounds the lookup too.
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeout * 1000));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(m_timeout * 1000));
    if (CURLcode code = curl_easy_perform(h); code != CURLE_OK) {
        zlog::debug("Reachability of ", m_hostName, ": ", curl_easy_strerror(code));
        return NetworkStatus::NotReachable;
    }
    return NetworkStatus::ReachableViaWiFi;
}

}
