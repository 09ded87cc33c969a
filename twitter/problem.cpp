// SPDX-License-Identifier: Apache-2.0
#include "twitter/problem.h"

#include <nlohmann/json.hpp>

#include "twitter/json_scan.h"

namespace twitter {
namespace {

std::string stringMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Problem problemFrom(const nlohmann::json& object) {
    Problem p;
    p.title = stringMember(object, "title");
    p.detail = stringMember(object, "detail");
    if (p.detail.empty()) {
        if (const auto details = object.find("details");
            details != object.end() && details->is_array()) {
            for (const auto& d : *details) {
                if (!d.is_string())
                    continue;
                if (!p.detail.empty())
                    p.detail += "; ";
                p.detail += d.get<std::string>();
            }
        }
    }
    if (p.detail.empty())
        p.detail = stringMember(object, "message");  // v1.1's shape, seen on some v2 answers
    p.type = stringMember(object, "type");
    p.id = stringMember(object, "id");
    p.value = stringMember(object, "value");
    p.reason = stringMember(object, "reason");
    p.requiredEnrollment = stringMember(object, "required_enrollment");
    p.registrationUrl = stringMember(object, "registration_url");
    return p;
}

bool looksLikeProblem(const nlohmann::json& object) {
    return object.contains("title") || object.contains("type") || object.contains("detail");
}

nlohmann::json parsed(std::string_view body) {
    return nlohmann::json::parse(replaceLoneSurrogates(body), nullptr, false);
}

}  // namespace

bool Problem::is(std::string_view name) const {
    return type.size() > name.size() && std::string_view(type).ends_with(name) &&
           type[type.size() - name.size() - 1] == '/';
}

std::string Problem::readable() const {
    if (title.empty())
        return detail;
    if (detail.empty() || detail == title)
        return title;
    return title + ": " + detail;
}

std::vector<Problem> problemsOf(std::string_view body) {
    std::vector<Problem> out;
    const nlohmann::json json = parsed(body);
    if (!json.is_object())
        return out;
    if (looksLikeProblem(json))
        out.push_back(problemFrom(json));
    if (const auto errors = json.find("errors"); errors != json.end() && errors->is_array()) {
        for (const auto& e : *errors) {
            if (e.is_object())
                out.push_back(problemFrom(e));
        }
    }
    return out;
}

bool hasData(std::string_view body) {
    const nlohmann::json json = parsed(body);
    return json.is_object() && json.contains("data") && !json["data"].is_null();
}

}  // namespace twitter
