// SPDX-License-Identifier: Apache-2.0
#include "demo/answers/v2_problems.h"

#include <algorithm>

#include "demo/answers/json_literal.h"

// GCC 12 reports -Wrestrict for `"literal" + std::string&&` (its bug 105329); this file builds
// JSON that way throughout.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace answers {

std::string v2Problem(std::string_view title, std::string_view detail, std::string_view typeName,
                      std::string_view extra) {
    std::string p = "{\"title\":" + plainString(title) + ",\"detail\":" + plainString(detail) +
                    ",\"type\":\"https://api.twitter.com/2/problems/" + std::string(typeName) +
                    "\"";
    if (!extra.empty()) {
        p += "," + std::string(extra);
    }
    return p + "}";
}

std::string v2Errors(const std::string& problem) {
    return "{\"errors\":[" + problem + "]}";
}

bool validUsername(std::string_view name) {
    if (name.empty() || name.size() > 15) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::string userNotFound(std::string_view name) {
    return v2Errors(v2Problem("Not Found Error",
                              "Could not find user with username: [" + std::string(name) + "].",
                              "resource-not-found",
                              "\"value\":" + plainString(name) +
                                  ",\"resource_type\":\"user\",\"parameter\":\"username\""));
}

std::string userSuspended(std::string_view name) {
    return v2Errors(v2Problem("Forbidden", "User has been suspended: [" + std::string(name) + "].",
                              "resource-not-found",
                              "\"resource_type\":\"user\",\"value\":" + plainString(name)));
}

std::string invalidUsername(std::string_view name) {
    const std::string n(name);
    return "{\"errors\":[{\"parameters\":{\"username\":[" + plainString(n) +
           "]},\"message\":\"The `username` query parameter value [" + n +
           "] does not match ^[A-Za-z0-9_]{1,15}$\"}],\"title\":\"Invalid Request\","
           "\"detail\":\"One or more parameters to your request was invalid.\","
           "\"type\":\"https://api.twitter.com/2/problems/invalid-request\"}";
}

std::string userIdNotFound(std::string_view id) {
    return v2Errors(v2Problem("Not Found Error",
                              "Could not find user with id: [" + std::string(id) + "].",
                              "resource-not-found"));
}

std::string postsNotAuthorized(std::string_view id) {
    const std::string i(id);
    return v2Errors(v2Problem("Authorization Error",
                              "Sorry, you are not authorized to see the user with id: [" + i + "].",
                              "not-authorized-for-resource",
                              "\"resource_type\":\"user\",\"resource_id\":\"" + i + "\""));
}

std::string invalidRequest(std::string_view detail) {
    return v2Problem("Invalid Request", detail, "invalid-request");
}

std::string unauthorized() {
    return "{\"title\":\"Unauthorized\",\"type\":\"about:blank\",\"status\":401,"
           "\"detail\":\"Unauthorized\"}";
}

std::string tooManyConnections() {
    return "{\"title\":\"ConnectionException\",\"detail\":\"This stream is currently at the "
           "maximum allowed connection limit.\",\"connection_issue\":\"TooManyConnections\","
           "\"type\":\"https://api.twitter.com/2/problems/streaming-connection\"}";
}

std::string noRules() {
    return v2Problem("ConnectionException", "Rules must be added before connecting to this stream.",
                     "streaming-connection", "\"connection_issue\":\"NoRules\"");
}

std::string serviceUnavailable() {
    return v2Problem("Service Unavailable", "The service is busy.", "about");
}

std::string operationalDisconnect() {
    return "{\"errors\":[{\"title\":\"operational-disconnect\",\"disconnect_type\":"
           "\"UpstreamOperationalDisconnect\",\"detail\":\"This stream has been disconnected "
           "upstream for operational reasons.\",\"type\":\"https://api.x.com/2/problems/"
           "operational-disconnect\"}]}";
}

}  // namespace answers
