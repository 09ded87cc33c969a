// SPDX-License-Identifier: Apache-2.0
#include "twitter/http/signer.h"

#include <gtest/gtest.h>

namespace twitter {
namespace {

// The service's own worked example of signing a request.
TEST(OAuthSignature, ServiceWorkedExample) {
    const Auth auth = Auth("xvz1evFS4wEEPTGEFPHBog", "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw")
                          .withAccessToken("370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb",
                                           "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE");
    const std::string header = authorizationHeader(
        auth, SignRequest{"POST",
                          "https://api.twitter.com/1.1/statuses/update.json?include_entities=true",
                          {{"status", "Hello Ladies + Gentlemen, a signed OAuth request!"}},
                          "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg",
                          1318622958,
                          true});
    EXPECT_NE(header.find("oauth_signature=\"hCtSmYh%2BiHYCEqBWrE7C7hYmtUk%3D\""),
              std::string::npos)
        << header;
    EXPECT_EQ(header.rfind("OAuth ", 0), 0u);
}

// RFC 5849 section 1.2: a GET with query parameters and no oauth_version.
TEST(OAuthSignature, Rfc5849Example) {
    const Auth auth = Auth("dpf43f3p2l4k3l03", "kd94hf93k423kf44")
                          .withAccessToken("nnch734d00sl2jdk", "pfkkdhi9sl3r4s00");
    const std::string header = authorizationHeader(
        auth, SignRequest{"GET",
                          "http://photos.example.net/photos?file=vacation.jpg&size=original",
                          {},
                          "chapoH",
                          137131202,
                          false});
    EXPECT_NE(header.find("oauth_signature=\"MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D\""),
              std::string::npos)
        << header;
    EXPECT_EQ(header.find("oauth_version"), std::string::npos);
}

// RFC 5849 section 3.4.1.1's base string: duplicate keys sort by value, empty values keep '='.
TEST(OAuthSignature, Rfc5849BaseString) {
    const std::vector<Param> params = {
        {"b5", "=%3D"},
        {"a3", "a"},
        {"c@", ""},
        {"a2", "r b"},
        {"oauth_consumer_key", "9djdj82h48djs9d2"},
        {"oauth_token", "kkk9d7dh3k39sjv7"},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "137131201"},
        {"oauth_nonce", "7d8f3e4a"},
        {"c2", ""},
        {"a3", "2 q"},
    };
    EXPECT_EQ(signatureBaseString("post", "http://EXAMPLE.com:80/request", params),
              "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%"
              "3D%253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_"
              "nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%"
              "26oauth_token%3Dkkk9d7dh3k39sjv7");
}

// Only the query before the fragment is signed: a '?' inside the fragment starts no query.
TEST(OAuthSignature, FragmentIsNotSigned) {
    const Auth auth = Auth("dpf43f3p2l4k3l03", "kd94hf93k423kf44")
                          .withAccessToken("nnch734d00sl2jdk", "pfkkdhi9sl3r4s00");
    const auto header = [&](const std::string& url) {
        return authorizationHeader(auth, SignRequest{"GET", url, {}, "chapoH", 137131202, false});
    };
    const std::string plain = header("http://photos.example.net/photos?file=vacation.jpg");
    EXPECT_EQ(header("http://photos.example.net/photos?file=vacation.jpg#top?size=original"),
              plain);
    EXPECT_EQ(header("http://photos.example.net/photos#top?file=vacation.jpg"),
              header("http://photos.example.net/photos"));
    EXPECT_NE(header("http://photos.example.net/photos"), plain);
}

TEST(PercentEncode, KeepsOnlyUnreserved) {
    EXPECT_EQ(percentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(percentEncode(" !*'()+/#@"), "%20%21%2A%27%28%29%2B%2F%23%40");
    EXPECT_EQ(percentEncode("\xE2\x98\x83"), "%E2%98%83");
}

}  // namespace
}  // namespace twitter
