/*
 * Runs a small HTTP/1.1 server on a loopback port the kernel picks, over plain TCP or over TLS
 * with the shared test certificate. One background thread polls the listener and handles one
 * connection at a time, from start to close. Each request is parsed, recorded under a mutex for
 * requests(), and passed to the handler, whose Reply is written back with Connection: close. In
 * TLS mode the shared HTTP client is pointed at the test certificate for the server's lifetime.
 * Destruction sets the stop flag, shuts the listener down, then joins the thread.
 */
#include "tests/support/LoopbackHttpServer.h"

#include "tests/support/TestCertificate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// Receives and sends time out after this many seconds, so a client that stops mid-request holds
// the single serving thread only that long.
constexpr int stalledClientSeconds = 5;

SSL_CTX* makeTlsContext()
{
    const TestCertificate& certificate = TestCertificate::shared();
    // Certificate and key are read from memory. The context keeps its own references, so the
    // parsed objects and BIOs are freed whether or not setup succeeded.
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certificateBio = BIO_new_mem_buf(certificate.certificatePem.data(), int(certificate.certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(certificate.privateKeyPem.data(), int(certificate.privateKeyPem.size()));
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool ready = context && x509 && key && SSL_CTX_use_certificate(context, x509) == 1
        && SSL_CTX_use_PrivateKey(context, key) == 1;
    X509_free(x509);
    EVP_PKEY_free(key);
    BIO_free(certificateBio);
    BIO_free(keyBio);
    if (!ready) {
        SSL_CTX_free(context);
        throw std::runtime_error("cannot set up the loopback server's TLS");
    }
    return context;
}

// One connection's bytes, through TLS or not.
class Channel {
public:
    // Without a TLS context the channel uses the socket directly. With one, the handshake runs
    // here, bounded by the socket's timeouts, and a failure is remembered.
    Channel(int fd, SSL_CTX* tls) : m_fd(fd)
    {
        if (!tls)
            return;
        m_ssl = SSL_new(tls);
        SSL_set_fd(m_ssl, fd);
        if (SSL_accept(m_ssl) != 1)
            m_failed = true;
    }
    ~Channel()
    {
        if (m_ssl) {
            // No shutdown alert is sent after a failed handshake.
            if (!m_failed)
                SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
    }
    bool failed() const { return m_failed; }
    long receive(char* buffer, size_t size)
    {
        if (m_ssl)
            return SSL_read(m_ssl, buffer, int(size));
        return recv(m_fd, buffer, size, 0);
    }
    long sendSome(const char* data, size_t size)
    {
        if (m_ssl)
            return SSL_write(m_ssl, data, int(size));
        // MSG_NOSIGNAL keeps a client that has hung up from raising SIGPIPE in the test process.
        return send(m_fd, data, size, MSG_NOSIGNAL);
    }

private:
    int m_fd;
    SSL* m_ssl = nullptr;
    bool m_failed = false;
};

}

// Names compare case-insensitively. The first match wins, and a missing header yields an empty
// string.
std::string LoopbackHttpServer::Request::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, Transport transport)
    : m_handler(std::move(handler)), m_transport(transport)
{
    if (m_transport == Transport::Tls) {
        m_tls = makeTlsContext();
        net::HttpClient::shared().setCertificateAuthorityFile(TestCertificate::shared().certificateFile.string());
    }
    // Port 0 in the zeroed address lets bind pick a free port, which getsockname then reads back.
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot open the loopback server");
    m_port = ntohs(address.sin_port);
    // Started last, once the port is known.
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag is checked after every 50 ms poll, so the join returns soon after any connection in
    // progress is done.
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    close(m_listener);
    if (m_tls) {
        SSL_CTX_free(m_tls);
        // Hands the HTTP client an empty path in place of the test certificate's file.
        net::HttpClient::shared().setCertificateAuthorityFile({});
    }
}

std::string LoopbackHttpServer::host() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string LoopbackHttpServer::url(const std::string& target) const
{
    return std::string(m_transport == Transport::Tls ? "https://" : "http://") + host() + target;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::serve()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        timeval limit{stalledClientSeconds, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        answer(connection);
        close(connection);
    }
}

void LoopbackHttpServer::answer(int connection)
{
    Channel channel(connection, m_tls);
    if (channel.failed())
        return;   // a client that refused the certificate

    std::string received;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the headers; the buffer may already hold part of the
    // body.
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        long n = channel.receive(buffer, sizeof buffer);
        if (n <= 0)
            return;
        received.append(buffer, size_t(n));
    }

    Request request;
    std::istringstream head(received.substr(0, headerEnd));
    std::string line;
    std::getline(head, line);
    // The request line gives the method and target; the HTTP version is ignored.
    std::istringstream(line) >> request.method >> request.target;
    size_t contentLength = 0;
    while (std::getline(head, line)) {
        // getline splits on \n, so each header line still ends in \r.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon), value = line.substr(colon + 1);
        // Only leading spaces after the colon are trimmed.
        value.erase(0, value.find_first_not_of(' '));
        if (strcasecmp(name.c_str(), "Content-Length") == 0)
            contentLength = std::stoul(value);
        request.headers.emplace_back(name, value);
    }
    // Body bytes that came with the headers are kept, and reading continues until Content-Length
    // is reached. Without that header, the body is only what arrived with the headers.
    request.body = received.substr(headerEnd + 4);
    while (request.body.size() < contentLength) {
        long n = channel.receive(buffer, sizeof buffer);
        if (n <= 0)
            return;
        request.body.append(buffer, size_t(n));
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the handler runs, so a test sees the request even if the reply never
        // gets out.
        m_requests.push_back(request);
    }

    Reply reply = m_handler(request);
    std::ostringstream out;
    // The reason phrase is always Status, and Content-Length comes from the body's size, ahead of
    // the handler's own headers.
    out << "HTTP/1.1 " << reply.status << " Status\r\nContent-Length: " << reply.body.size()
        << "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        out << name << ": " << value << "\r\n";
    out << "\r\n" << reply.body;
    const std::string bytes = out.str();
    size_t sent = 0;
    // sendSome may write only part of the buffer. The loop resumes where it stopped and gives up
    // on an error or a timeout.
    while (sent < bytes.size()) {
        long n = channel.sendSome(bytes.data() + sent, bytes.size() - sent);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}
