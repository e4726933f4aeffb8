/*
 * Builds a URL-encoded form from the caller's tag and the current device's name, model, system
 * name, system version and vendor identifier, and posts it to the tracker path of a server on a
 * background queue. The server lives in the process-wide shared instance under a mutex, because
 * setServer and the background post can run on different threads.
 */
#include "src/qxtracker.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/PercentEncoding.h"
#include "platform/ui/app/Device.h"

namespace {

constexpr char trackerPath[] = "/tracker.php";

}

qxtracker& qxtracker::sharedInstance()
{
    static qxtracker tracker;
    return tracker;
}

void qxtracker::setServer(MakerServer server)
{
    std::lock_guard lock(m_mutex);
    m_server = std::move(server);
}

MakerServer qxtracker::server() const
{
    std::lock_guard lock(m_mutex);
    return m_server;
}

void qxtracker::Track(const std::string& tag)
{
    const ui::Device& device = ui::Device::current();
    // Each value escaped on its own, so a "&", "=" or "|" in a device name cannot make another field.
    std::string details;
    for (const std::string& value :
         {device.name(), device.model(), device.systemName(), device.systemVersion(), device.identifierForVendor()}) {
        if (!details.empty())
            details += '|';
        details += net::percentEncode(value);
    }
    const std::string body =
        "appid=" + net::percentEncode(applicationId) + "&tag=" + net::percentEncode(tag) + "&device=" + details;
    // The body is captured by value, so the queued post needs nothing from this call's stack.
    // postData reads the server only when it runs, so a setServer made before then still applies.
    dispatch::globalQueue(dispatch::Priority::Background).async([body] { postData(body); });
}

void qxtracker::postData(const std::string& body)
{
    net::HttpRequest request = sharedInstance().server().request(trackerPath);
    request.method = "POST";
    request.body = body;
    request.headers = {{"Content-Length", std::to_string(body.size())},
                       {"Content-Type", "application/x-www-form-urlencoded"}};
    (void)net::HttpClient::shared().send(request);
}
