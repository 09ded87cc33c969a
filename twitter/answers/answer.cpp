// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/answer.h"

#include <optional>
#include <stdexcept>

#include "textio/json_text.h"
#include "twitter/json/json_reader.h"
#include "twitter/json/json_scan.h"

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

void readProblems(Answer& a) {
    const nlohmann::json& m = a.members;
    if (looksLikeProblem(m))
        a.problems.push_back(problemFrom(m));
    if (const auto errors = m.find("errors"); errors != m.end() && errors->is_array()) {
        for (const auto& e : *errors) {
            if (e.is_object())
                a.problems.push_back(problemFrom(e));
        }
    }
}

void readServiceError(Answer& a) {
    const nlohmann::json& m = a.members;
    if (const auto errors = m.find("errors");
        errors != m.end() && errors->is_array() && !errors->empty() && (*errors)[0].is_object()) {
        const auto& first = (*errors)[0];
        if (const auto c = first.find("code"); c != first.end() && c->is_number_integer())
            a.serviceCode = c->get<int>();
        if (const auto msg = first.find("message"); msg != first.end() && msg->is_string())
            a.serviceMessage = msg->get<std::string>();
    } else if (const auto e = m.find("error"); e != m.end() && e->is_string()) {
        a.serviceMessage = e->get<std::string>();
    }
}

// A member's name, decoded; nothing when it is no JSON string.
std::optional<std::string> nameOf(std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos)
        return textio::jsonStringValue(raw);
    return textio::jsonStringValue(replaceLoneSurrogates(raw));
}

// Reads the body's members into `a`, split in one pass and each parsed but for data read Raw;
// false when the body is not one whole JSON object. As the parser reads a whole body: a byte order
// mark before it is allowed, a NUL byte ends it, and the last of two members of one name counts.
bool readMembers(Answer& a, DataReading data) {
    std::string_view body = a.body.substr(0, a.body.find('\0'));
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    bool parsed = true;
    try {
        JsonReader r(body);
        r.object([&](std::string_view rawName) {
            const std::string_view value = r.raw();
            std::optional<std::string> name = parsed ? nameOf(rawName) : std::nullopt;
            if (!name) {
                parsed = false;
                return;
            }
            a.rawMembers.insert_or_assign(*name, value);
            if (*name == "data" && data == DataReading::Raw)
                return;
            nlohmann::json json =
                nlohmann::json::parse(replaceLoneSurrogates(value), nullptr, false);
            parsed = parsed && !json.is_discarded();
            a.members[std::move(*name)] = std::move(json);
        });
        parsed = parsed && r.atEnd();
    } catch (const std::invalid_argument&) {
        parsed = false;
    }
    return parsed;
}

}  // namespace

bool Answer::hasData() const {
    const std::string_view data = raw("data");
    return !data.empty() && data != "null";
}

const nlohmann::json& Answer::member(const std::string& name) const {
    static const nlohmann::json none;
    const auto it = members.find(name);
    return it == members.end() ? none : *it;
}

std::string_view Answer::raw(std::string_view name) const {
    const auto it = rawMembers.find(name);
    return it == rawMembers.end() ? std::string_view() : it->second;
}

Answer readAnswer(std::string_view body, DataReading data) {
    Answer a;
    a.body = body;
    if (!readMembers(a, data)) {
        a.members = nlohmann::json::object();
        a.rawMembers.clear();
        return a;
    }
    a.object = true;
    readProblems(a);
    readServiceError(a);
    return a;
}

}  // namespace twitter
