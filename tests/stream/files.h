// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace pelloran::test {

// The file's bytes, or nothing when it cannot be read.
inline std::optional<std::string> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A status message shaped like the service's compact JSON.
inline std::string statusMessage(const std::string& text, const std::string& user,
                                 const std::string& id) {
    return R"({"created_at":"Sat Dec 19 21:04:11 +0000 2026","id":)" + id + R"(,"id_str":")" + id +
           R"(","text":")" + text + R"(","source":"web","truncated":false,"user":{"id":1,)" +
           R"("id_str":"1","name":"N","screen_name":")" + user +
           R"(","location":null,"protected":false},"lang":"en"})";
}

// The record the handler writes for that message.
inline std::string record(const std::string& text, const std::string& user, const std::string& id,
                          const std::string& sentiment) {
    return "Twitter Username: " + user + "\nTweet: " + text + "\"\nLink: https://twitter.com/" +
           user + "/status/" + id + "\nSentiment: " + sentiment + "\n\n\n";
}

}  // namespace pelloran::test
