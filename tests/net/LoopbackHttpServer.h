#pragma once
#include "platform/net/HttpClient.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for tests: one connection at a time, each answered by the handler and
// closed.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;   // path and query as sent
        net::HttpHeaders headers;
        std::string body;
    };
    struct Reply {
        int status = 200;
        net::HttpHeaders headers;
        std::string body;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();

    int port() const { return m_port; }
    std::string url(const std::string& target) const;
    std::vector<Request> requests() const;

private:
    void serve();
    void answer(int connection);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;   // guards m_requests
    std::vector<Request> m_requests;
    std::thread m_thread;
};
