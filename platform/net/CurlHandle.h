#pragma once
#include <curl/curl.h>

#include <memory>

// One libcurl easy handle, made after the libraries' one-time set-up (NetLibraries.h) and cleaned up when dropped.
namespace net {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlEasyDeleter>;

// A fresh handle, or null when libcurl cannot make one.
CurlHandle makeCurlHandle();

}
