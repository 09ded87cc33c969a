// SPDX-License-Identifier: Apache-2.0
#include "stream/message_fields.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace pelloran {
namespace {

// Pins down how fields are cut out of raw stream messages, at two levels. Rows of delimiters and
// messages drive extractField alone, then whole messages, written inline or read from data files,
// go through cutMessage, which must deliver text, user, status id and the link built from the last
// two. Failure is expected as FieldNotFound, and where a test goes through cutMessage it also
// checks that the exception's text holds the opening that was missing. The delimiters in a row are
// views, so they must refer to storage that outlives the test run: literals, constants or the
// static string of longOpening.
struct ExtractCase {
    const char* name;
    std::string message;
    std::string_view opening;
    std::string_view closing;
    std::optional<std::string> expected;  // nullopt: the extraction fails
};

// googletest finds this by argument-dependent lookup, so it must stay in the row type's namespace;
// a failing row is then printed by its name instead of as raw bytes.
void PrintTo(const ExtractCase& row, std::ostream* os) {
    *os << row.name;
}

// Longer than a skip of the search can hold.
std::string_view longOpening() {
    // Static because callers keep a view of it: a local string would be gone before the test reads
    // its row.
    static const std::string opening = std::string(300, 'a') + "b";
    return opening;
}

class ExtractField : public testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractField, CutsThePieceOrFails) {
    const ExtractCase& c = GetParam();
    // Asks whether a result is expected, not whether it is empty: the rows that expect "" take the
    // equality branch.
    if (c.expected) {
        EXPECT_EQ(extractField(c.message, c.opening, c.closing), *c.expected);
    } else {
        // A normal return or an exception of an unrelated type fails the row too.
        EXPECT_THROW(extractField(c.message, c.opening, c.closing), FieldNotFound);
    }
}

// Together the rows fix the rule: the piece starts right after the first opening, stops at the
// next opening or at the message's end, and is cut at a closing that lies wholly inside it. In
// "ab1abc" with "ab" and "bc", the second opening is at offset 3, so the piece is "1" and the "bc"
// at offset 4 does not count. In LongDelimiters the first run has 299 letters, one too few, so the
// opening matches at offset 300 and leaves "X". A missing opening fails; a missing closing does
// not.
INSTANTIATE_TEST_SUITE_P(
    Rule, ExtractField,
    testing::Values(
        ExtractCase{"TextKeepsClosingQuote", R"({"a":1,"text":"Hi there","source":"web"})",
                    kTextOpening, kTextClosing, R"(Hi there")"},
        ExtractCase{"ScreenNameWithoutQuotes", R"({"a":1,"screen_name":"al","location":null})",
                    kScreenNameOpening, kScreenNameClosing, "al"},
        ExtractCase{"IdClosingHasNoQuote", R"({"a":1,"id":42,"id_str":"42"})", kIdOpening,
                    kIdClosing, "42"},
        ExtractCase{"MemberFirstInObjectIsNotFound", R"({"id":42,"id_str":"42"})", kIdOpening,
                    kIdClosing, std::nullopt},
        ExtractCase{"LongerNameEndingInTextIsNotFound", R"({"a":1,"full_text":"x","source":1})",
                    kTextOpening, kTextClosing, std::nullopt},
        ExtractCase{"InReplyToScreenNameIsNotFound",
                    R"({"a":1,"in_reply_to_screen_name":"bo","location":1})", kScreenNameOpening,
                    kScreenNameClosing, std::nullopt},
        // The closing after the second opening is outside the piece.
        ExtractCase{"ClosingOnlyAfterSecondOpening",
                    R"({"a":1,"text":"one","x":2,"text":"two","source":3})", kTextOpening,
                    kTextClosing, R"(one","x":2)"},
        ExtractCase{"ClosingInsidePieceCutsIt",
                    R"({"a":1,"text":"one","source":2,"text":"two","source":3})", kTextOpening,
                    kTextClosing, R"(one")"},
        // With any pair of delimiters: a closing that the next opening cuts through is not in
        // the piece.
        ExtractCase{"ClosingCutByTheNextOpening", "<ab x<cd x<", "<", "x<", "ab x"},
        ExtractCase{"OpeningInsideTheClosing", "ab1abc", "ab", "bc", "1"},
        ExtractCase{"ClosingEndsJustBeforeTheNextOpening", "<<ab x<<cd", "<<", "x", "ab "},
        ExtractCase{"PartialOpeningsBeforeTheRealOne",
                    R"({"a":1,"tex":2,"text":3,,"text":"ok","source":1})", kTextOpening,
                    kTextClosing, R"(ok")"},
        ExtractCase{"LongDelimiters",
                    std::string(299, 'a') + "b" + std::string(longOpening()) + "XY", longOpening(),
                    "Y", "X"},
        ExtractCase{"NoClosingRunsToEnd", R"({"a":1,"text":"open ended})", kTextOpening,
                    kTextClosing, R"(open ended})"},
        ExtractCase{"EndsRightAfterOpeningGivesEmpty", R"({"a":1,"text":")", kTextOpening,
                    kTextClosing, ""},
        ExtractCase{"EmptyPieceBeforeSecondOpening", R"({"a":1,"text":","text":"x"})", kTextOpening,
                    kTextClosing, ""},
        ExtractCase{"BlankAfterColonFails", R"({"a": 1, "text": "Hi", "source": "web"})",
                    kTextOpening, kTextClosing, std::nullopt},
        ExtractCase{"EmptyMessageFails", "", kTextOpening, kTextClosing, std::nullopt},
        ExtractCase{"LetterCaseCounts", R"({"a":1,"Text":"Hi","source":1})", kTextOpening,
                    kTextClosing, std::nullopt},
        ExtractCase{"EscapedQuoteDoesNotCut",
                    R"({"a":1,"text":"say \"no\",\"source\" \u00e9\/\n","source":1})", kTextOpening,
                    kTextClosing, R"(say \"no\",\"source\" \u00e9\/\n")"},
        ExtractCase{"MembersBeforeClosingJoinTheField",
                    R"({"a":1,"text":"Hi","lang":"en","source":1})", kTextOpening, kTextClosing,
                    R"(Hi","lang":"en")"},
        ExtractCase{"FirstOccurrenceAtAnyDepth",
                    R"({"a":{"b":1,"id":7,"id_str":"7"},"id":8,"id_str":"8"})", kIdOpening,
                    kIdClosing, "7"}),
    [](const testing::TestParamInfo<ExtractCase>& row) { return std::string(row.param.name); });

std::string readMessage(const std::string& name) {
    std::ifstream in(std::string(PELLORAN_TEST_DATA) + "/stream/" + name, std::ios::binary);
    // Does not stop the test: an unreadable file is reported here and gives an empty message.
    // NoticesFailAtTheText depends on this report, since an empty message has no text opening
    // either.
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    std::string message = text.str();
    // Takes off one line feed at most; the file is read as binary, so other bytes stay as stored.
    if (!message.empty() && message.back() == '\n') {
        message.pop_back();  // the stream hands messages over without their line end
    }
    return message;
}

// The user's own id, 1, is not taken for the status id: it comes first in its object, so no comma
// stands before it.
TEST(CutMessage, WorkedExample) {
    const std::string message =
        R"({"created_at":"x","id":42,"id_str":"42","text":"Hi there","source":"web",)"
        R"("user":{"id":1,"screen_name":"al","location":null}})";
    const MessageFields f = cutMessage(message);
    EXPECT_EQ(f.text, R"(Hi there")");
    EXPECT_EQ(f.user, "al");
    EXPECT_EQ(f.status_id, "42");
    EXPECT_EQ(f.link_to_tweet, "https://twitter.com/al/status/42");
}

// Text and screen name are both present, so the id after the opening brace is the one field that
// cannot be found.
TEST(CutMessage, OnlyIdFirstInItsObjectFailsAtTheStatusId) {
    try {
        cutMessage(R"({"id":42,"x":1,"text":"Hi","source":1,"screen_name":"al","location":1})");
        FAIL() << "no failure";
    } catch (const FieldNotFound& e) {
        // Checking the text of the exception tells a missing id from any other missing field,
        // which its type alone would not.
        EXPECT_NE(std::string(e.what()).find(kIdOpening), std::string::npos) << e.what();
    }
}

struct ServiceMessage {
    const char* file;
    const char* text;
    const char* user;
    const char* status_id;
};

void PrintTo(const ServiceMessage& row, std::ostream* os) {
    *os << row.file;
}

class RealShapedMessage : public testing::TestWithParam<ServiceMessage> {};

TEST_P(RealShapedMessage, GivesItsFields) {
    const ServiceMessage& m = GetParam();
    const std::string message = readMessage(m.file);
    const MessageFields f = cutMessage(message);
    EXPECT_EQ(f.text, m.text);
    EXPECT_EQ(f.user, m.user);
    EXPECT_EQ(f.status_id, m.status_id);
    EXPECT_EQ(f.link_to_tweet,
              std::string("https://twitter.com/") + m.user + "/status/" + m.status_id);
}

INSTANTIATE_TEST_SUITE_P(
    Stream, RealShapedMessage,
    testing::Values(
        ServiceMessage{"tweet.json",
                       R"(Snow all morning and the #pelloran demo still ran. Great day!")",
                       "marenholt", "1340407582946050049"},
        // Escapes stay as written; display_text_range stands before source and so joins the text;
        // in_reply_to_screen_name and the mention's screen_name (first in its object) do not count.
        ServiceMessage{
            "reply_with_escapes.json",
            R"(@marenholt \"ran\" is generous\nit crashed twice \ud83d\ude05 caf\u00e9 wifi? https:\/\/t.co\/AbC123","display_text_range":[11,71])",
            "jorn_k", "1340407955811287040"},
        // The retweeter's own members come first; the retweeted status's are never reached.
        ServiceMessage{
            "retweet.json",
            R"(RT @marenholt: Snow all morning and the #pelloran demo still ran. Great day!")",
            "sigrid_n", "1340408048652869633"}),
    [](const testing::TestParamInfo<ServiceMessage>& row) {
        // Test names may not contain a dot, so the extension goes, and the underscores with it:
        // "reply_with_escapes.json" becomes "replywithescapes". Two files that differ only in
        // these parts would clash.
        std::string name = row.param.file;
        name = name.substr(0, name.find('.'));
        std::erase(name, '_');
        return name;
    });

// Notices of the stream carry no post, so they have no text member.
TEST(CutMessage, NoticesFailAtTheText) {
    for (const char* file : {"delete_notice.json", "limit_notice.json"}) {
        try {
            cutMessage(readMessage(file));
            // Unlike FAIL, this does not return from the test, so the second notice is still
            // checked when the first one gives no failure.
            ADD_FAILURE() << file << ": no failure";
        } catch (const FieldNotFound& e) {
            EXPECT_NE(std::string(e.what()).find(kTextOpening), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace pelloran
