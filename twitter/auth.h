// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace twitter {

// OAuth 1.0a user-context credentials: the application's consumer pair and the user's access
// pair. Built once and never changed; it has no way to be printed, on purpose.
class Auth {
  public:
    Auth(std::string consumerKey, std::string consumerSecret)
        : consumerKey_(std::move(consumerKey)), consumerSecret_(std::move(consumerSecret)) {}

    // Returns a copy that also carries the user's access token and secret.
    [[nodiscard]] Auth withAccessToken(std::string token, std::string secret) const {
        Auth a = *this;
        a.accessToken_ = std::move(token);
        a.accessSecret_ = std::move(secret);
        return a;
    }

    const std::string& consumerKey() const { return consumerKey_; }
    const std::string& consumerSecret() const { return consumerSecret_; }
    const std::string& accessToken() const { return accessToken_; }
    const std::string& accessSecret() const { return accessSecret_; }

  private:
    std::string consumerKey_;
    std::string consumerSecret_;
    std::string accessToken_;
    std::string accessSecret_;
};

}  // namespace twitter
