// SPDX-License-Identifier: Apache-2.0
// The service error parser: any body of a failed answer gives a readable report of one of the
// documented forms, carrying the service's own code and message when the body has them.

#include <nlohmann/json.hpp>

#include <climits>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "reference_utf8.h"
#include "twitter/answers/service_error.h"
#include "twitter/answers/spent_usage.h"
#include "twitter/json/json_scan.h"

namespace {

using nlohmann::json;

// The yardstick for which bodies a report quotes whole: 1 to 120 bytes of printable ASCII that do
// not open like markup or JSON. A body of 120 bytes passes, one of 121 does not.
bool quotable(std::string_view body) {
    if (body.empty() || body.size() > 120 || body[0] == '<' || body[0] == '{' || body[0] == '[') {
        return false;
    }
    for (const char c : body) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second. Tabs and line ends are refused as well.
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// What the body says in either of the service's shapes: {"errors":[{"code":..,"message":..}]}
// (the first error counts) or {"error":".."}.
struct Said {
    std::optional<std::string> message;
    std::optional<json> code;
};

Said said(std::string_view body) {
    Said s;
    // With exceptions off, a malformed body parses to a discarded value, which is no object, so
    // both fields stay empty.
    const json j = json::parse(body, nullptr, false);
    if (!j.is_object()) {
        return s;
    }
    // The order matters: operator[] on a const json needs the key to exist, and [0] needs a
    // non-empty array. Once the first error is an object, "error" is not consulted, even if that
    // object has no message; {"errors":[],"error":"x"} does reach the branch below and gives x.
    if (j.contains("errors") && j["errors"].is_array() && !j["errors"].empty() &&
        j["errors"][0].is_object()) {
        const json& first = j["errors"][0];
        if (first.contains("message") && first["message"].is_string()) {
            s.message = first["message"].get<std::string>();
        }
        if (first.contains("code") && first["code"].is_number_integer()) {
            s.code = first["code"];
        }
    } else if (j.contains("error") && j["error"].is_string()) {
        s.message = j["error"].get<std::string>();
    }
    return s;
}

// what() ends at a NUL that a decoded message may hold.
bool reads(const std::string& what, const std::string& expected) {
    return what == expected.substr(0, expected.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const long status = input.ConsumeIntegralInRange<long>(100, 599);
    const std::string endpoint = input.ConsumeBool() ? "users/show" : "statuses/user_timeline";
    const std::string body = input.ConsumeRemainingBytesAsString();

    const twitter::ApiError e = twitter::httpError(endpoint, status, twitter::readAnswer(body));
    const std::string what = e.what();
    const std::string prefix = "HTTP " + std::to_string(status) + " from " + endpoint;
    fuzz::require(e.kind() == twitter::ApiError::Kind::Http && e.httpStatus() == status,
                  "an HTTP failure keeps its status");
    fuzz::require(fuzz::referenceFirstInvalid(what) == std::string_view::npos,
                  "the report is UTF-8 text, whatever the body");

    // Read as the client reads every answer: each lone surrogate escape as U+FFFD.
    const Said s = said(twitter::replaceLoneSurrogates(body));
    fuzz::require(e.serviceMessage() == s.message.value_or(""),
                  "the service's message is the first error's, or the error member");
    if (s.code && s.code->is_number_integer()) {
        const auto value = s.code->get<long long>();
        if (value >= INT_MIN && value <= INT_MAX && s.code->is_number_unsigned() == (value >= 0)) {
            fuzz::require(e.serviceCode() == value, "the service's code is the first error's");
        }
    } else {
        fuzz::require(e.serviceCode() == 0, "no code in the body: code 0");
    }

    // A 402 is spent credits: final, and said so after whatever else the report holds.
    const bool spent = status == 402;
    fuzz::require(e.usageSpent() == spent, "only a 402 is spent usage");
    const std::string tail = spent ? "; " + std::string(twitter::kSpentUsageAdvice) : "";
    const std::string code = std::to_string(e.serviceCode());
    if (!e.serviceMessage().empty()) {
        fuzz::require(reads(what, prefix + ": " + e.serviceMessage() +
                                      (e.serviceCode() != 0 ? " (code " + code + ")" : "") + tail),
                      "a report with the service's message");
    } else if (e.serviceCode() != 0) {
        fuzz::require(what == prefix + ": code " + code + tail, "a report with the code alone");
    } else if (quotable(body)) {
        fuzz::require(what == prefix + ": " + body + tail, "a short plain-text body is quoted");
    } else {
        fuzz::require(what == prefix + (spent ? ": Payment Required" : "") + tail,
                      "any other body is left out");
    }

    const twitter::ApiError t = twitter::transportError(endpoint, body);
    fuzz::require(t.kind() == twitter::ApiError::Kind::Transport &&
                      reads(t.what(), "no answer from " + endpoint + ": " + body),
                  "a transport failure names the endpoint and the detail");
    return 0;
}
