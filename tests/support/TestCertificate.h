#pragma once
#include <filesystem>
#include <string>

// A self-signed certificate for 127.0.0.1 and localhost, made once per test process with a fresh key, for the
// loopback server's HTTPS; clients trust it through the HTTP client's certificate-authority file.
struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
    std::filesystem::path certificateFile;   // the certificate as a PEM file, for the client to trust

    static const TestCertificate& shared();
};
