/*
 * Checks the OAuth 1.0 helpers: the signature base string and HMAC-SHA1 signature against fixed
 * worked examples, the Authorization header against values recomputed with the same helpers, and
 * percent-encoded query building and parsing as a round trip.
 */
#include "platform/net/OAuth1.h"

#include <gtest/gtest.h>

namespace oauth1tests {

using namespace net;

// The worked examples of RFC 5849.

TEST(OAuth1, SignatureBaseStringOfTheRfcExample)
{
    // Section 3.4.1.1: query, form body and protocol parameters, with repeats, escapes and an empty value.
    const QueryItems parameters{{"c2", ""},
                                {"a3", "2 q"},
                                {"realm", "Example"},
                                {"oauth_consumer_key", "9djdj82h48djs9d2"},
                                {"oauth_token", "kkg2d1bg8f75shh5"},
                                {"oauth_signature_method", "HMAC-SHA1"},
                                {"oauth_timestamp", "137131201"},
                                {"oauth_nonce", "7d8f3e4a"},
                                {"oauth_signature", "ignored"}};
    // The expected string shows the rules: the host is lowercased and the default port 80 dropped,
    // URL query items join the given parameters, realm and oauth_signature are left out, pairs
    // sort by name and then value (a3=2 q before a3=a), and the encoded pairs are encoded again as
    // a whole, so a space becomes %2520.
    EXPECT_EQ(oauth1::signatureBaseString("POST", "http://EXAMPLE.com:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
                                          parameters),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26"
              "c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26"
              "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5");
}

TEST(OAuth1, HmacSha1SignatureOfTheRfcExample)
{
    // Section 1.2: the photo request signed with the access token.
    const QueryItems parameters{{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                                {"oauth_token", "nnpp935s01sl7vtp"},
                                {"oauth_signature_method", "HMAC-SHA1"},
                                {"oauth_timestamp", "137131202"},
                                {"oauth_nonce", "chapoH"}};
    const std::string base = oauth1::signatureBaseString(
        "GET", "http://photos.example.net/photos?file=vacation.jpg&size=original", parameters);
    // The second argument is the consumer secret and the third the token secret, matching how the
    // header test below passes them.
    EXPECT_EQ(oauth1::hmacSha1Signature(base, "kd94hf93k423kf44", "pfsferu6ol9j7j98"), "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
}

TEST(OAuth1, TheAuthorizationHeaderCarriesEveryProtocolParameterEncodedAndTheSignature)
{
    const oauth1::Credentials credentials{"key", "secret", "tok en", "token&secret"};
    // Timestamp and nonce are passed in, so the header is deterministic; the extra oauth_verifier
    // joins the protocol parameters and so the signed base string.
    const std::string header = oauth1::authorizationHeader("GET", "https://api.example/rest?method=a", {}, credentials,
                                                           "100", "n0nce", {{"oauth_verifier", "v=1"}});
    QueryItems expected = oauth1::protocolParameters(credentials, "100", "n0nce", {{"oauth_verifier", "v=1"}});
    const std::string signature = oauth1::hmacSha1Signature(
        oauth1::signatureBaseString("GET", "https://api.example/rest?method=a", expected), "secret", "token&secret");
    // rfind from position 0 returns 0 only when the header starts with "OAuth ".
    EXPECT_EQ(header.rfind("OAuth ", 0), 0u);
    for (const auto& [name, value] : expected)
        EXPECT_NE(header.find(name + "=\"" + percentEncode(value) + "\""), std::string::npos) << name;
    EXPECT_NE(header.find("oauth_token=\"tok%20en\""), std::string::npos);
    EXPECT_NE(header.find("oauth_signature=\"" + percentEncode(signature) + "\""), std::string::npos);
}

TEST(PercentEncoding, EachValueStaysItselfThroughAQuery)
{
    const QueryItems items{{"n", "Ann's iPhone & co = #1 + more"}, {"lm", "iPhone/iPad ü"}, {"empty", ""}};
    const std::string query = buildQuery(items);
    // A raw '+' could be read back as a space and a raw '#' would start a fragment, so none of
    // these characters may appear unescaped.
    EXPECT_EQ(query.find_first_of("#+ "), std::string::npos);
    auto parsed = parseQuery(query);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, items);

    // Rejected inputs: a cut-off escape, a non-hex escape, an item without '=', and an empty item
    // between two '&'.
    for (const char* bad : {"a=%4", "a=%zz", "novalue", "a=1&&b=2"})
        EXPECT_FALSE(parseQuery(bad)) << bad;
}

}
