#pragma once
#include "platform/net/HttpClient.h"
#include "platform/net/PercentEncoding.h"

#include <string>

// The maker's web server: always reached over HTTPS with its certificate checked, at the host of the
// "ZTServerHost" setting; its answers are capped in size.
class MakerServer {
public:
    static constexpr double timeout = 20;
    static constexpr size_t maxAnswerBytes = 64 * 1024;

    // The host, with a port when it is not the default ("zentrix.tessaro.example", "127.0.0.1:8443").
    explicit MakerServer(std::string host) : m_host(std::move(host)) {}
    static MakerServer fromAppInfo();

    const std::string& host() const { return m_host; }
    // The address of a path with its query, each name and value escaped on its own.
    std::string url(const std::string& path, const net::QueryItems& query = {}) const;
    net::HttpRequest request(const std::string& path, const net::QueryItems& query = {}) const;

    // GET in the background; the completion runs on a background queue.
    void get(const std::string& path, const net::QueryItems& query, net::HttpClient::Completion completion) const;
    // GET in the background, only its length is logged: for reports whose answer says nothing.
    void report(const std::string& path, const net::QueryItems& query) const;

private:
    std::string m_host;
};
