/*
 * Checks that Url::parse splits custom-scheme and web addresses into scheme, host, port and query,
 * with port 0 when none is given and any fragment left out of the query, and that it rejects text
 * without a scheme, empty text, and text with an embedded NUL byte.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

namespace urltests {

TEST(Url, ParsesTheApplicationsOwnAndWebAddresses)
{
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        const char* query;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"zentrix://ztintent", "zentrix", "ztintent", 0, ""},
             {"zentrix://openFrontCam/", "zentrix", "openFrontCam", 0, ""},
             {"zentrix://auth?oauth_token=t&oauth_verifier=v", "zentrix", "auth", 0, "oauth_token=t&oauth_verifier=v"},
             {"http://example.org:8080/push/zentrix.php?uid=1", "http", "example.org", 8080, "uid=1"},
             {"fb123://authorize#access_token=x", "fb123", "authorize", 0, ""}}) {
        auto url = net::Url::parse(c.text);
        ASSERT_TRUE(url) << c.text << ": " << url.error().message;
        EXPECT_EQ(url->scheme, c.scheme) << c.text;
        EXPECT_EQ(url->host, c.host) << c.text;
        EXPECT_EQ(url->port, c.port) << c.text;
        EXPECT_EQ(url->query, c.query) << c.text;
    }
    EXPECT_FALSE(net::Url::parse("no scheme here"));
    EXPECT_FALSE(net::Url::parse(""));
}

// The parser stops at a NUL: an address checked up to it would be opened whole, with what follows unchecked.
TEST(Url, AnAddressWithANulByteIsMalformed)
{
    // The explicit lengths, 43 and 24, keep the NUL and what follows it in the std::string; built
    // from a plain C string, it would end at the NUL.
    EXPECT_FALSE(net::Url::parse(std::string("https://www.example.com/\0zentrix://ztintent", 43)));
    EXPECT_FALSE(net::Url::parse(std::string("https://www.example.com\0", 24)));
}

}
