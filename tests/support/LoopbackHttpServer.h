#pragma once
#include "platform/net/HttpClient.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

// A small HTTP/1.1 server on 127.0.0.1 for tests, plain or over TLS with the test certificate (which the
// shared HTTP client is told to trust while an HTTPS server exists): one connection at a time, each answered
// by the handler and closed. A client that stalls is dropped after a few seconds.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;   // path and query as sent
        net::HttpHeaders headers;
        std::string body;

        // The value of the first header of that name, compared without case; empty when absent.
        std::string header(const std::string& name) const;
    };
    struct Reply {
        int status = 200;
        net::HttpHeaders headers;
        std::string body;
    };
    using Handler = std::function<Reply(const Request&)>;
    enum class Transport { Plain, Tls };

    explicit LoopbackHttpServer(Handler handler, Transport transport = Transport::Plain);
    ~LoopbackHttpServer();

    int port() const { return m_port; }
    // "127.0.0.1:<port>"
    std::string host() const;
    std::string url(const std::string& target) const;
    std::vector<Request> requests() const;

private:
    void serve();
    void answer(int connection);

    Handler m_handler;
    Transport m_transport;
    SSL_CTX* m_tls = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;   // guards m_requests
    std::vector<Request> m_requests;
    std::thread m_thread;
};
