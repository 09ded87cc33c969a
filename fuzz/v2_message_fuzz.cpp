// SPDX-License-Identifier: Apache-2.0
// A message of the v2 filtered stream, reshaped into the v1.1 message the listener gets; and the
// v1.1 escaping and the track rule on their own. Wherever a strict JSON parser accepts the input,
// the reshaped message must parse too and say the same id and text (with v1.1's HTML escaping);
// on any bytes the escaping says what the plain reading of JSON content says.

#include <nlohmann/json.hpp>

#include <string>

#include "fuzz_support.h"
#include "reference_json.h"
#include "twitter/json/json_scan.h"
#include "twitter/reshape/v11_escape.h"
#include "twitter/reshape/v2_post.h"
#include "twitter/v2_stream/track_rule.h"

namespace {

using nlohmann::json;

void checkMessage(std::string_view raw) {
    const twitter::V2StreamMessage m = twitter::readV2StreamMessage(raw);
    if (m.kind != twitter::V2StreamMessage::Kind::Post)
        return;
    const json input = fuzz::strictJson(raw);
    if (input.is_discarded() || !input.is_object() || !input["data"].is_object())
        return;  // no yardstick: a lenient reading of broken text is allowed
    const json& data = input["data"];
    if (!data.contains("text") || !data["text"].is_string() || !data["id"].is_string())
        return;
    const json shaped = fuzz::strictJson(m.v11Message);
    fuzz::require(shaped.is_object(), "the v1.1 message is a JSON object");
    fuzz::require(shaped["id_str"] == data["id"], "the v1.1 message keeps the id");
    const std::string decoded = data["text"].get<std::string>();
    fuzz::require(shaped["text"] == fuzz::htmlEscaped(decoded),
                  "the v1.1 text is the v2 text with v1.1's HTML escaping");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text = fuzz::asText(bytes, size);
    checkMessage(text);

    // The escaping alone: whatever the bytes, the result is a JSON string's content, and it says
    // what they say read as content (malformed UTF-8 as U+FFFD, a stray backslash as itself).
    const std::string reading = fuzz::referenceContentReading(text);
    for (const bool html : {false, true}) {
        const std::string escaped = twitter::v11Escaped(text, html);
        const json parsed = fuzz::strictJson("\"" + twitter::replaceLoneSurrogates(escaped) + "\"");
        fuzz::require(parsed.is_string(), "v1.1 escaping gives a JSON string");
        fuzz::require(parsed == (html ? fuzz::htmlEscaped(reading) : reading),
                      "v1.1 escaping keeps what the content says");
    }
    (void)twitter::trackRule(text);
    return 0;
}
