#pragma once
#include "src/Classes/MakerServer/MakerServer.h"

#include <mutex>
#include <string>

// The maker's usage reporter: posts a tag with the device's details to the maker's server. Nothing in the
// application reports through it yet.
class qxtracker {
public:
    static qxtracker& sharedInstance();

    static constexpr char applicationId[] = "14";

    // Builds the form body and posts it in the background.
    static void Track(const std::string& tag);
    // Posts the form body and waits for the answer, which is not read.
    static void postData(const std::string& body);

    // Tests point it elsewhere; the maker's server of the settings otherwise.
    void setServer(MakerServer server);

private:
    qxtracker() : m_server(MakerServer::fromAppInfo()) {}
    MakerServer server() const;

    mutable std::mutex m_mutex;   // guards m_server
    MakerServer m_server;
};
