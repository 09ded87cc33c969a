// SPDX-License-Identifier: Apache-2.0
// One table of UTF-8 and JSON escape edge cases, read by the decoder of JSON string content and
// by each of its users: the analyser's normaliser, the strict reading of one string, the timeline
// scan's lone surrogate replacement and the v2 reshaping. All of them must read each row alike.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "sentiment/text_normalizer.h"
#include "textio/json_text.h"
#include "textio/utf8.h"
#include "twitter/json/json_scan.h"
#include "twitter/reshape/v11_escape.h"
#include "twitter/reshape/v2_post.h"

namespace {

using namespace std::string_literals;

constexpr char32_t kBad = 0xFFFD;

struct ReadingRow {
    const char* name;
    std::string content;     // a JSON string's content as sent, escapes left in
    std::u32string reading;  // what it stands for: lone surrogates as their own units
    bool validJson;          // a strict JSON parser takes it (lone surrogates aside)
};

void PrintTo(const ReadingRow& row, std::ostream* os) {
    *os << row.name;
}

std::u32string readContent(std::string_view content) {
    std::u32string read;
    for (std::size_t at = 0; at < content.size();) {
        const textio::JsonChar c = textio::decodeJsonChar(content, at);
        EXPECT_GT(c.length, 0u);
        read += c.codePoint;
        at += c.length;
    }
    return read;
}

// The reading as UTF-8, which cannot carry a lone surrogate: U+FFFD instead.
std::string utf8Of(const std::u32string& reading) {
    std::string out;
    for (const char32_t c : reading) {
        char bytes[4];
        out.append(bytes, textio::encodeUtf8(textio::isSurrogate(c) ? kBad : c, bytes));
    }
    return out;
}

std::u32string withoutLoneSurrogates(std::u32string reading) {
    for (char32_t& c : reading) {
        if (textio::isSurrogate(c)) {
            c = kBad;
        }
    }
    return reading;
}

class TextReading : public testing::TestWithParam<ReadingRow> {};

TEST_P(TextReading, DecoderReadsTheRow) {
    EXPECT_EQ(readContent(GetParam().content), GetParam().reading);
}

TEST_P(TextReading, NormaliserWritesTheReading) {
    // As the program hands text over: cut from the message with the closing quote.
    const std::string raw = GetParam().content + '"';
    const auto buffer = std::make_unique<char[]>(sentiment::normalizedCapacity(raw.size()));
    const std::size_t length = sentiment::normalizeText(raw, buffer.get());
    EXPECT_EQ(std::string(buffer.get(), length), utf8Of(GetParam().reading));
}

TEST_P(TextReading, LoneSurrogateReplacementKeepsTheReading) {
    const std::string replaced = twitter::replaceLoneSurrogates(GetParam().content);
    EXPECT_EQ(readContent(replaced), withoutLoneSurrogates(GetParam().reading));
    // What a strict parser makes of it afterwards, as the REST answers are read.
    const auto parsed = nlohmann::json::parse("\"" + replaced + "\"", nullptr, false);
    ASSERT_EQ(parsed.is_string(), GetParam().validJson);
    if (parsed.is_string()) {
        EXPECT_EQ(parsed.get<std::string>(), utf8Of(GetParam().reading));
    }
}

TEST_P(TextReading, StrictValueIsWhatAStrictParserReads) {
    const auto parsed = nlohmann::json::parse("\"" + GetParam().content + "\"", nullptr, false);
    const std::optional<std::string> value = textio::jsonStringValue(GetParam().content);
    ASSERT_EQ(value.has_value(), parsed.is_string());
    if (value) {
        EXPECT_EQ(*value, parsed.get<std::string>());
        EXPECT_EQ(*value, utf8Of(GetParam().reading));
    }
}

TEST_P(TextReading, ReshapingWritesTheReading) {
    const twitter::V2StreamMessage m = twitter::readV2StreamMessage(
        "{\"data\":{\"id\":\"1\",\"text\":\"" + GetParam().content + "\"}}");
    ASSERT_EQ(m.kind, twitter::V2StreamMessage::Kind::Post);
    const std::optional<std::string_view> text =
        twitter::topLevelStringMember(m.v11Message, "text");
    ASSERT_TRUE(text);
    EXPECT_EQ(textio::firstInvalidUtf8(*text), std::string_view::npos);
    EXPECT_EQ(readContent(*text), GetParam().reading);
    const auto parsed =
        nlohmann::json::parse(twitter::replaceLoneSurrogates(m.v11Message), nullptr, false);
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed["text"].get<std::string>(), utf8Of(GetParam().reading));
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, TextReading,
    testing::Values(
        ReadingRow{"WellFormed", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x90\x8D\x88 \xF4\x8F\xBF\xBF",
                   U"caf\u00E9 \u20AC \U00010348 \U0010FFFF", true},
        ReadingRow{"OverlongTwoBytes", "a\xC0\xAF", U"a"s + kBad + kBad, false},
        ReadingRow{"OverlongThreeBytes", "\xE0\x80\x80", {kBad, kBad, kBad}, false},
        ReadingRow{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}, false},
        ReadingRow{"EncodedSurrogate", "\xED\xA0\x80", {kBad, kBad, kBad}, false},
        ReadingRow{"BeyondLargest", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}, false},
        ReadingRow{"LeadF5", "\xF5\x80\x80", {kBad, kBad, kBad}, false},
        ReadingRow{"LeadsF8ToFF", "\xF8\xFC\xFE\xFF", {kBad, kBad, kBad, kBad}, false},
        ReadingRow{"LoneContinuation", "a\x80z", U"a"s + kBad + U"z", false},
        ReadingRow{"Latin1", "caf\xE9!", U"caf"s + kBad + U"!", false},
        // The longest start of a well-formed sequence is one U+FFFD.
        ReadingRow{"CutShortBeforeAscii", "\xE2\x82x", U""s + kBad + U"x", false},
        ReadingRow{"FourCutShortBeforeAscii", "\xF0\x9F\x98!", U""s + kBad + U"!", false},
        ReadingRow{"CutShortBeforeLead", "\xE2\x82\xE2\x82\xAC", U""s + kBad + U"\u20AC", false},
        ReadingRow{"LeadAtTheEnd", "a\xC3", U"a"s + kBad, false},
        ReadingRow{"CutShortAtTheEnd", "ab\xE2\x82", U"ab"s + kBad, false},
        ReadingRow{"FourCutShortAtTheEnd", "\xF0\x9F\x98", {kBad}, false}),
    [](const testing::TestParamInfo<ReadingRow>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Escapes, TextReading,
    testing::Values(
        ReadingRow{"QuoteBackslashSlash", R"(\"\\\/)", U"\"\\/", true},
        ReadingRow{"Controls", R"(a\bb\fc\nd\re\tf)", U"a\bb\fc\nd\re\tf", true},
        ReadingRow{"UnicodeLowerHex", R"(\u00e9\u20ac\u0041)", U"\u00E9\u20ACA", true},
        ReadingRow{"UnicodeUpperHex", R"(\u00E9\u20AC\u004A)", U"\u00E9\u20ACJ", true},
        ReadingRow{"SurrogatePair", R"(\ud800\udf48)", U"\U00010348", true},
        ReadingRow{"SurrogatePairUpperHex", R"(\uDBFF\uDFFF)", U"\U0010FFFF", true},
        ReadingRow{"LoneHighAtTheEnd", R"(cut \ud83d)", U"cut "s + char32_t{0xD83D}, true},
        ReadingRow{"LoneHighBeforeOther", R"(\uD83D\u0041)", U""s + char32_t{0xD83D} + U"A", true},
        ReadingRow{"LoneLow", R"(\ude00x)", U""s + char32_t{0xDE00} + U"x", true},
        ReadingRow{"LowBeforeHigh", R"(\ude00\ud83d)", {0xDE00, 0xD83D}, true},
        // A backslash that begins no escape stands for itself.
        ReadingRow{"UnknownEscape", R"(\q)", U"\\q", false},
        ReadingRow{"ShortUnicodeEscape", R"(\u12)", U"\\u12", false},
        ReadingRow{"NotHex", R"(\uZZZZ)", U"\\uZZZZ", false},
        ReadingRow{"HighBeforeBadEscape", R"(\ud83d\uZZZZ)", U""s + char32_t{0xD83D} + U"\\uZZZZ",
                   false}),
    [](const testing::TestParamInfo<ReadingRow>& row) { return std::string(row.param.name); });

// What the table's contents cannot hold, as content cut from a message: a quote or a control
// character that is not escaped, which a strict parser refuses too.
TEST(StrictValue, RefusesAnUnescapedQuoteOrControlCharacter) {
    for (const std::string& content : {"a\"b"s, "a\nb"s, "\x1f"s, std::string(1, '\0')}) {
        EXPECT_FALSE(textio::jsonStringValue(content)) << content;
        EXPECT_TRUE(nlohmann::json::parse("\"" + content + "\"", nullptr, false).is_discarded());
    }
    EXPECT_EQ(textio::jsonStringValue(R"(\u0000\u007f)"), "\0\x7f"s);
    EXPECT_EQ(textio::jsonStringValue(""), "");
}

// The HTML entities of tweet texts, judged on the decoded text by the analyser, which reads them,
// and by the reshaping, which keeps them.
struct EntityRow {
    const char* name;
    std::string content;
    std::string normalised;
    std::string v11;
};

void PrintTo(const EntityRow& row, std::ostream* os) {
    *os << row.name;
}

class HtmlEntity : public testing::TestWithParam<EntityRow> {};

TEST_P(HtmlEntity, IsJudgedOnTheDecodedText) {
    const std::string raw = GetParam().content + '"';
    const auto buffer = std::make_unique<char[]>(sentiment::normalizedCapacity(raw.size()));
    EXPECT_EQ(std::string(buffer.get(), sentiment::normalizeText(raw, buffer.get())),
              GetParam().normalised);
    EXPECT_EQ(twitter::v11Escaped(GetParam().content, true), GetParam().v11);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlEntity,
    testing::Values(EntityRow{"Plain", "a &amp; b &lt;3 &gt;", "a & b <3 >",
                              "a &amp; b &lt;3 &gt;"},
                    EntityRow{"NameEscaped", R"(&\u0061mp; &\u006Ct\u003B)", "& <", "&amp; &lt;"},
                    EntityRow{"AmpersandEscaped", R"(\u0026gt;)", ">", "&gt;"},
                    EntityRow{"NoSemicolon", "&amp x", "&amp x", "&amp;amp x"},
                    EntityRow{"OtherName", "&quot;", "&quot;", "&amp;quot;"},
                    EntityRow{"BareCharacters", R"(<&\u003e)", "<&>", "&lt;&amp;&gt;"}),
    [](const testing::TestParamInfo<EntityRow>& row) { return std::string(row.param.name); });

}  // namespace
