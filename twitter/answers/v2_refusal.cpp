// SPDX-License-Identifier: Apache-2.0
#include "twitter/answers/v2_refusal.h"

namespace twitter {

std::string refusalText(const Problem& p) {
    std::string out = p.readable();
    std::string notes;
    const auto note = [&](std::string_view label, const std::string& value) {
        if (value.empty())
            return;
        if (!notes.empty())
            notes += "; ";
        notes += label;
        notes += value;
    };
    // Only a refused rule's value is the rule; elsewhere "value" repeats the request (the name
    // looked up, say).
    if (p.is("invalid-rules") || p.is("duplicate-rules"))
        note("rule: ", p.value);
    note("reason: ", p.reason);
    note("required enrollment: ", p.requiredEnrollment);
    note("register at ", p.registrationUrl);
    if (!notes.empty())
        out += (out.empty() ? "(" : " (") + notes + ")";
    return out;
}

std::string refusalText(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) {
        if (!out.empty())
            out += "; ";
        out += refusalText(p);
    }
    return out;
}

}  // namespace twitter
