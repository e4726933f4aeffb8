/*
 * Builds HTTPS addresses and requests for the maker's server. GETs go through the shared HTTP
 * client, with completions on a background queue.
 */
#include "src/Classes/MakerServer/MakerServer.h"

#include "platform/foundation/Log.h"
#include "src/Classes/AppDelegate/AppInfo.h"

MakerServer MakerServer::fromAppInfo() { return MakerServer(AppInfo::main().serverHost()); }

std::string MakerServer::url(const std::string& path, const net::QueryItems& query) const
{
    std::string address = "https://" + m_host + path;
    if (!query.empty())
        address += "?" + net::buildQuery(query);
    return address;
}

net::HttpRequest MakerServer::request(const std::string& path, const net::QueryItems& query) const
{
    net::HttpRequest request(url(path, query));
    request.httpsOnly = true;
    request.timeout = timeout;
    request.maxBodyBytes = maxAnswerBytes;
    return request;
}

void MakerServer::get(const std::string& path, const net::QueryItems& query,
                      net::HttpClient::Completion completion) const
{
    net::HttpClient::shared().sendAsync(request(path, query), std::move(completion),
                                        dispatch::globalQueue(dispatch::Priority::Background));
}

void MakerServer::report(const std::string& path, const net::QueryItems& query) const
{
    get(path, query, [path](Result<net::HttpResponse> answer) {
        // Only the body's size is logged, never its text. A successful answer with an empty body
        // logs nothing.
        if (answer && !answer->body.empty())
            zlog::info(answer->body.size());
        else if (!answer)
            zlog::info("No answer to ", path);   // the error names the address, which carries the device's details
    });
}
