// A message of the v2 filtered stream, reshaped into the v1.1 message the listener gets; and the
// v1.1 escaping and the track rule on their own. Wherever a strict JSON parser accepts the input,
// the reshaped message must parse too and say the same id and text (with v1.1's HTML escaping).

#include <nlohmann/json.hpp>

#include <string>

#include "fuzz_support.h"
#include "twitter/json_scan.h"
#include "twitter/track_rule.h"
#include "twitter/v2_post.h"

namespace {

using nlohmann::json;

json strict(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return json(json::value_t::discarded);
    return json::parse(text, nullptr, false);
}

// v1.1's HTML escaping of a decoded text: & < > as entities, an entity already there kept.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i + 1);
        if (text[i] == '&' &&
            !(rest.starts_with("amp;") || rest.starts_with("lt;") || rest.starts_with("gt;")))
            out += "&amp;";
        else if (text[i] == '<')
            out += "&lt;";
        else if (text[i] == '>')
            out += "&gt;";
        else
            out += text[i];
    }
    return out;
}

void checkMessage(std::string_view raw) {
    const twitter::V2StreamMessage m = twitter::readV2StreamMessage(raw);
    if (m.kind != twitter::V2StreamMessage::Kind::Post)
        return;
    const json input = strict(raw);
    if (input.is_discarded() || !input.is_object() || !input["data"].is_object())
        return;  // no yardstick: a lenient reading of broken text is allowed
    const json& data = input["data"];
    if (!data.contains("text") || !data["text"].is_string() || !data["id"].is_string())
        return;
    const json shaped = strict(m.v11Message);
    fuzz::require(shaped.is_object(), "the v1.1 message is a JSON object");
    fuzz::require(shaped["id_str"] == data["id"], "the v1.1 message keeps the id");
    const std::string decoded = data["text"].get<std::string>();
    // An entity spelled with escapes ("&\u0061mp;") is read raw by the reshaping: no yardstick.
    if (decoded.find('&') != std::string::npos && raw.find('\\') != std::string_view::npos)
        return;
    fuzz::require(shaped["text"] == htmlEscaped(decoded),
                  "the v1.1 text is the v2 text with v1.1's HTML escaping");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text = fuzz::asText(bytes, size);
    checkMessage(text);

    // The escaping alone: whatever the bytes, the result is a JSON string's content.
    for (const bool html : {false, true}) {
        const std::string escaped = twitter::v11Escaped(text, html);
        const json parsed = strict("\"" + twitter::replaceLoneSurrogates(escaped) + "\"");
        fuzz::require(parsed.is_string(), "v1.1 escaping gives a JSON string");
    }
    (void)twitter::trackRule(text);
    return 0;
}
