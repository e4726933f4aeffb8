#pragma once
#include <memory>
#include <string>

namespace net {

enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

// Whether a host can be reached now: its name resolves and it accepts a TCP connection ("host" on port 80, or
// "host:port") within the time-out. A reachable host is reported as reached by Wi-Fi: this machine has no
// cellular network.
class Reachability {
public:
    static std::shared_ptr<Reachability> reachabilityWithHostName(std::string hostName);

    explicit Reachability(std::string hostName) : m_hostName(std::move(hostName)) {}

    // Blocks the calling thread for at most the time-out.
    NetworkStatus currentReachabilityStatus() const;

    const std::string& hostName() const { return m_hostName; }
    double timeout() const { return m_timeout; }
    void setTimeout(double seconds) { m_timeout = seconds; }

private:
    std::string m_hostName;
    double m_timeout = 2.0;
};

}
