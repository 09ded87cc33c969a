// SPDX-License-Identifier: Apache-2.0
// The REST timeline page scanner: splitting a page into its statuses' raw texts, reading a
// top-level string member from the raw text, replacing lone surrogate escapes, and decoding a
// status's text. A strict JSON parser is the yardstick wherever it accepts the input.

#include <nlohmann/json.hpp>

#include <string>

#include "fuzz_support.h"
#include "twitter/json/json_scan.h"
#include "twitter/rest_client.h"

namespace {

using nlohmann::json;

std::optional<json> strict(std::string_view text) {
    // The parser takes a NUL byte for the end of the input and ignores what follows.
    if (text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// How often `key` names a member of the object's top level (the strict parser keeps only one).
std::size_t topLevelKeyCount(std::string_view object, const std::string& key) {
    std::size_t count = 0;
    const json::parser_callback_t onEvent = [&](int depth, json::parse_event_t event,
                                                json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed == key) {
            ++count;
        }
        return true;
    };
    static_cast<void>(json::parse(object, onEvent, false));
    return count;
}

void checkMember(std::string_view element, const json& parsed, const std::string& key) {
    const std::optional<std::string_view> raw = twitter::topLevelStringMember(element, key);
    if (!parsed.is_object() || topLevelKeyCount(element, key) != 1) {
        if (!parsed.is_object() || !parsed.contains(key)) {
            fuzz::require(!raw, "no member of that name: nothing");
        }
        return;
    }
    const json& member = parsed.at(key);
    fuzz::require(raw.has_value() == member.is_string(),
                  "a string member is found, any other value is not");
    if (raw) {
        const auto decoded = strict("\"" + std::string(*raw) + "\"");
        fuzz::require(decoded && *decoded == member, "the raw member decodes to its value");
        if (key == "text") {
            fuzz::require(twitter::statusText(element) == member.get<std::string>(),
                          "statusText decodes the text member");
        }
    }
}

void checkPage(std::string_view page) {
    std::vector<std::string_view> elements;
    bool split = false;
    try {
        elements = twitter::splitJsonArray(page);
        split = true;
    } catch (const std::invalid_argument&) {
    }
    const char* last = page.data();
    for (const std::string_view element : elements) {
        fuzz::require(!element.empty() && element.data() >= last &&
                          element.data() + element.size() <= page.data() + page.size(),
                      "elements are non-empty pieces of the page, in order");
        fuzz::require(!isJsonSpace(element.front()) && !isJsonSpace(element.back()),
                      "elements come without the white space around them");
        last = element.data() + element.size();
        try {
            static_cast<void>(twitter::statusText(element));
        } catch (const std::exception&) {
            // Refused is fine; any other way out (a crash, a foreign exception) is not.
        }
    }

    const auto parsed = strict(page);
    if (!parsed) {
        return;
    }
    fuzz::require(split == parsed->is_array(), "a valid page splits exactly when it is an array");
    if (!split) {
        return;
    }
    fuzz::require(elements.size() == parsed->size(), "as many elements as the array holds");
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto element = strict(elements[i]);
        fuzz::require(element && *element == (*parsed)[i],
                      "each element's text parses to that element");
        checkMember(elements[i], *element, "id_str");
        checkMember(elements[i], *element, "text");
    }
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether text[at..at+6) is a \u escape of a UTF-16 surrogate.
bool surrogateEscapeAt(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return false;
    }
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        if (!isHex(text[k])) {
            return false;
        }
    }
    const unsigned long unit = std::stoul(std::string(text.substr(at + 2, 4)), nullptr, 16);
    return unit >= 0xD800 && unit <= 0xDFFF;
}

void checkSurrogates(std::string_view text) {
    const std::string once = twitter::replaceLoneSurrogates(text);
    fuzz::require(once.size() == text.size(), "the replacement keeps the length");
    fuzz::require(twitter::replaceLoneSurrogates(once) == once, "replacing twice changes nothing");
    // Only whole surrogate escapes change, each into \ufffd.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (once[i] == text[i]) {
            continue;
        }
        bool inReplacedEscape = false;
        for (std::size_t at = i >= 5 ? i - 5 : 0; at <= i; ++at) {
            inReplacedEscape = inReplacedEscape ||
                               (surrogateEscapeAt(text, at) && once.compare(at, 6, "\\ufffd") == 0);
        }
        fuzz::require(inReplacedEscape, "only surrogate escapes are replaced, by \\ufffd");
    }
    if (strict(text)) {
        fuzz::require(once == text, "valid JSON (no lone surrogate) stays as it is");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page = fuzz::asText(data, size);
    checkPage(page);
    checkSurrogates(page);
    return 0;
}
