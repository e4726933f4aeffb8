/*
 * Implements a single-threaded HTTP/1.1 responder for tests. The constructor binds a loopback
 * socket to a kernel-chosen port, reads the port back and starts a thread in serve, which accepts
 * connections in turn and passes each to answer. answer reads one request, records it under
 * m_mutex, calls the handler on the server thread and writes the reply. The destructor stops the
 * loop and joins the thread, so it waits for any handler still running.
 */
#include "tests/net/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0 so bind takes a free one, which getsockname then reports.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 16) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot open the loopback server");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag is set before shutdown so that serve, woken from poll, leaves its loop; the
    // descriptor is closed only after join, so the thread never polls a closed descriptor.
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
}

std::string LoopbackHttpServer::url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

// Returns a copy taken under the mutex, so callers can read it while the server thread appends.
std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::serve()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 50 ms poll bounds how long the loop takes to see m_stopping; a timeout or error just
        // rechecks the flag.
        if (poll(&waiting, 1, 50) <= 0) continue;
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        close(connection);
    }
}

void LoopbackHttpServer::answer(int connection)
{
    std::string received;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the head; a closed or failed connection drops the
    // request without recording it.
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        received.append(buffer, size_t(n));
    }

    Request request;
    std::istringstream head(received.substr(0, headerEnd));
    std::string line;
    std::getline(head, line);
    std::istringstream(line) >> request.method >> request.target;
    size_t contentLength = 0;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon), value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        if (strcasecmp(name.c_str(), "Content-Length") == 0) contentLength = std::stoul(value);
        request.headers.emplace_back(name, value);
    }
    // Bytes read past the head already begin the body; the loop below reads on until
    // Content-Length bytes are there, which is 0 when the header is absent.
    request.body = received.substr(headerEnd + 4);
    while (request.body.size() < contentLength) {
        ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.body.append(buffer, size_t(n));
    }
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }

    Reply reply = m_handler(request);
    std::ostringstream out;
    // The reason phrase is always "Status"; Connection: close tells the client not to reuse the
    // socket, since serve closes it after one answer.
    out << "HTTP/1.1 " << reply.status << " Status\r\nContent-Length: " << reply.body.size()
        << "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) out << name << ": " << value << "\r\n";
    out << "\r\n" << reply.body;
    const std::string bytes = out.str();
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a peer that has hung up from raising SIGPIPE; the loop resends after
        // partial writes.
        ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}
