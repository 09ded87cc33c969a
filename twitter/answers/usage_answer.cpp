// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/usage_answer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>

#include "twitter/answers/service_error.h"

namespace twitter {
namespace {

// A count as the service writes it: a JSON number that is a non-negative integer, or a string of
// decimal digits.
std::optional<std::uint64_t> count(const nlohmann::json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end())
        return std::nullopt;
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    if (!it->is_string())
        return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

ProjectUsage readProjectUsage(const Answer& answer) {
    const nlohmann::json& data = answer.member("data");
    if (!data.is_object())
        throw parseError(kUsageEndpoint, "no data object");
    ProjectUsage usage;
    usage.used = count(data, "project_usage");
    usage.cap = count(data, "project_cap");
    if (!usage.used && !usage.cap)
        throw parseError(kUsageEndpoint, "neither project_usage nor project_cap as a count");
    if (const std::optional<std::uint64_t> day = count(data, "cap_reset_day"); day && *day <= 31)
        usage.resetDay = static_cast<int>(*day);
    return usage;
}

}  // namespace twitter
