#include "tests/support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

// Binds an OpenSSL free function as a unique_ptr deleter, so every throw below still frees what
// was made.
template<typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

std::string pemOf(const std::function<int(BIO*)>& write)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        throw std::runtime_error("cannot write PEM");
    char* data = nullptr;
    // The string is built from the returned length, not read to a terminator, since the memory
    // BIO's data need not end in one.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(length));
}

void addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are both this certificate, as it signs itself; these extensions need no
    // config database.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

TestCertificate make()
{
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate(X509_new());
    if (!key || !certificate)
        throw std::runtime_error("cannot make a test certificate");
    // Version field 2 means X.509 v3, which is needed to carry the extensions added below.
    X509_set_version(certificate.get(), 2);
    // The process number as serial gives two test processes running at once different serials.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), long(getpid()));
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the test certificate");

    TestCertificate made;
    made.certificatePem = pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    made.privateKeyPem = pemOf(
        [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    made.certificateFile =
        std::filesystem::temp_directory_path() / ("zentrix-test-ca-" + std::to_string(getpid()) + ".pem");
    std::ofstream(made.certificateFile) << made.certificatePem;
    return made;
}

}

const TestCertificate& TestCertificate::shared()
{
    static const struct Holder {
        TestCertificate certificate = make();
        ~Holder()
        {
            std::error_code error;
            std::filesystem::remove(certificate.certificateFile, error);
        }
    } holder;
    return holder.certificate;
}
