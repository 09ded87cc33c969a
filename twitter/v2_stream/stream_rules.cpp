// SPDX-License-Identifier: Apache-2.0
#include "twitter/v2_stream/stream_rules.h"

#include <nlohmann/json.hpp>

#include "twitter/answers/answer.h"
#include "twitter/answers/service_error.h"
#include "twitter/answers/spent_usage.h"
#include "twitter/answers/v2_refusal.h"
#include "twitter/http/bearer_token.h"
#include "twitter/http/http_session.h"
#include "twitter/v2_stream/rule_tags.h"

namespace twitter {
namespace {

// A rule's string member, or "" (find on anything but an object finds nothing).
std::string textOf(const nlohmann::json& rule, const char* key) {
    const auto it = rule.find(key);
    return it != rule.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The service's refusal of the rule `value` as refusalText words it (with what an access refusal
// asks for), each problem's own copy of the rule left out: the report names it already.
std::string refusedRule(const std::string& value, std::vector<Problem> problems, long status) {
    for (Problem& p : problems)
        p.value.clear();
    std::string why = refusalText(problems);
    if (why.empty())
        why = "HTTP " + std::to_string(status);
    return "the service refused the rule " + value + ": " + why;
}

// Throws the service's refusal unless it answered 200 or 201.
void requireOk(long status, const Answer& answer) {
    if (status != 200 && status != 201)
        throw problemError(kRulesEndpoint, status, answer, {});
}

}  // namespace

HttpAnswer StreamRules::request(const Auth& auth, const StreamOptions& options,
                                const std::string& method, const std::string& body,
                                const std::function<bool()>& cancelled) {
    HttpSession session(options, std::chrono::seconds(30), cancelled);
    HttpRequest request;
    request.method = method;
    request.url = options.v2BaseUrl + "/2/tweets/search/stream/rules";
    if (!body.empty()) {
        request.contentType = "application/json";
        request.body = body;
    }
    std::string token = token_.get(auth, options, cancelled);
    for (int attempt = 0;; ++attempt) {
        request.authorization = "Bearer " + token;
        HttpAnswer answer = session.send(request, kRulesEndpoint);
        if (answer.status == 401 && attempt == 0) {
            token = token_.get(auth, options, cancelled, token);
            continue;
        }
        return answer;
    }
}

StreamRules::Added StreamRules::add(const Auth& auth, const StreamOptions& options,
                                    const std::string& value, const std::string& tag,
                                    const std::function<bool()>& cancelled) {
    const nlohmann::json add = {{"add", nlohmann::json::array({{{"value", value}, {"tag", tag}}})}};
    const HttpAnswer http = request(auth, options, "POST", add.dump(), cancelled);
    const Answer answer = readAnswer(http.body);
    const long status = http.status;
    Added added;
    if (const nlohmann::json& data = answer.member("data");
        (status == 200 || status == 201) && data.is_array()) {
        for (const auto& rule : data) {
            if (textOf(rule, "value") == value)
                added.id = textOf(rule, "id");
        }
    }
    const std::vector<Problem>& problems = answer.problems;
    if (added.id.empty()) {
        for (const Problem& p : problems) {
            if (p.is("duplicate-rules") && !p.id.empty())
                added.id = p.id;  // the same rule is there already: use it
        }
    }
    if (added.id.empty()) {
        // Spent usage is the app's, not the rule's: said as any request's would be.
        if (spentUsage(status, problems))
            throw problemError(kRulesEndpoint, status, answer, {});
        throw RuleRefused(refusedRule(value, problems, status));
    }
    added.created = answer.members.contains("data");
    return added;
}

void StreamRules::remove(const Auth& auth, const StreamOptions& options,
                         const std::vector<std::string>& ids,
                         const std::function<bool()>& cancelled) {
    if (ids.empty())
        return;
    const nlohmann::json body = {{"delete", {{"ids", ids}}}};
    const HttpAnswer http = request(auth, options, "POST", body.dump(), cancelled);
    requireOk(http.status, readAnswer(http.body));
}

std::vector<StreamRules::Listed> StreamRules::list(const Auth& auth, const StreamOptions& options,
                                                   const std::function<bool()>& cancelled) {
    const HttpAnswer http = request(auth, options, "GET", {}, cancelled);
    const Answer answer = readAnswer(http.body);
    requireOk(http.status, answer);
    std::vector<Listed> out;
    if (const nlohmann::json& data = answer.member("data"); data.is_array()) {
        for (const auto& rule : data) {
            Listed listed{textOf(rule, "id"), textOf(rule, "value"), textOf(rule, "tag")};
            if (!listed.id.empty())
                out.push_back(std::move(listed));
        }
    }
    return out;
}

void StreamRules::removeStale(const Auth& auth, const StreamOptions& options,
                              const std::function<bool()>& cancelled) {
    std::vector<std::string> stale;
    for (const Listed& rule : list(auth, options, cancelled)) {
        if (rule.tag.starts_with(tags_.machineTag() + ":") &&
            !rule.tag.starts_with(tags_.ruleTag() + ":"))
            stale.push_back(rule.id);
    }
    remove(auth, options, stale, cancelled);
}

}  // namespace twitter
