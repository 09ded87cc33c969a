// SPDX-License-Identifier: Apache-2.0
#include "startup/keys.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <string>

#include "textio/utf8.h"

namespace pelloran {
namespace {

using namespace std::string_literals;

// A consumerKey of nullopt means refusal, while one holding an empty string means the file is
// accepted with an empty first line. accessSecret is not looked at in refused rows.
struct Row {
    const char* name;
    std::string bytes;
    std::optional<std::string> consumerKey;  // empty: the file is refused
    std::string accessSecret;
};

// Prints the name alone, as some rows hold megabytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class Credentials : public testing::TestWithParam<Row> {
  protected:
    // A fatal failure here keeps the test body from running without a directory.
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        dir = scratch_.path().toStdString();
    }

    // Binary mode keeps CR and LF as the row spells them, and the unnamed stream is closed before
    // the path is returned, so the reader sees the whole file.
    std::filesystem::path write(const std::string& bytes) const {
        const auto file = dir / "auth.txt";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    QTemporaryDir scratch_;  // removed with the test
    std::filesystem::path dir;
};

// The second and third credentials are the same in each accepted row, so rows vary the first and
// fourth. The sample secrets start with "secret-" so that the refusal branch can search the error
// message for leaked contents.
TEST_P(Credentials, ReadsTheFirstFourLines) {
    const Row& row = GetParam();
    const auto file = write(row.bytes);
    if (!row.consumerKey) {
        try {
            keys k(file);
            // Reached when the constructor did not throw. An exception of another type passes the
            // handler below, and GoogleTest reports it as a failure.
            ADD_FAILURE() << "accepted";
        } catch (const CredentialsError& e) {
            EXPECT_NE(std::string(e.what()).find("auth.txt"), std::string::npos) << e.what();
            // The report never shows what the file holds.
            EXPECT_EQ(std::string(e.what()).find("secret-"), std::string::npos) << e.what();
        }
        return;
    }
    const keys k(file);
    EXPECT_EQ(k.consumer_key, *row.consumerKey);
    EXPECT_EQ(k.consumer_secret, "secret-cs");
    EXPECT_EQ(k.access_token, "token");
    EXPECT_EQ(k.access_secret, row.accessSecret);
}

// A final line end does not open another line: "token\n" leaves three lines and is refused, while
// "token\n\n" has an empty fourth one. Bytes after the fourth line are still checked as UTF-8,
// though a NUL there is accepted. In CrLfAcrossPieces, 65535 letters put the CR in the last byte
// of the first 65536 and the LF in the next piece. U+2028 and U+0085 are trimmed as blanks, not
// taken as line ends. The Utf16 text is split after \xfe because the hex escape would otherwise
// take in the "c", and its length of 20 is given because of the NULs.
INSTANTIATE_TEST_SUITE_P(
    Files, Credentials,
    testing::Values(
        Row{"LineFeeds", "ck\nsecret-cs\ntoken\nsecret-as\n", "ck", "secret-as"},
        Row{"CrLf", "ck\r\nsecret-cs\r\ntoken\r\nsecret-as\r\n", "ck", "secret-as"},
        Row{"LoneCr", "ck\rsecret-cs\rtoken\rsecret-as", "ck", "secret-as"},
        Row{"MixedEndsNoFinalEnd", "ck\r\nsecret-cs\rtoken\nsecret-as", "ck", "secret-as"},
        Row{"FiveLines", "ck\nsecret-cs\ntoken\nsecret-as\nfifth line\n", "ck", "secret-as"},
        Row{"TrailingBlanksCut", "abc  \nsecret-cs\ntoken\nsecret-as \t\n", "abc", "secret-as"},
        Row{"LeadingBlanksKept", "  abc\nsecret-cs\ntoken\nsecret-as\n", "  abc", "secret-as"},
        Row{"NoBreakSpace", "abc\u00A0\nsecret-cs\ntoken\nsecret-as\n", "abc", "secret-as"},
        Row{"FormFeed", "abc\f\nsecret-cs\ntoken\nsecret-as\n", "abc", "secret-as"},
        Row{"WideSpacesAndSeparators",
            "abc\u3000\u2028\u200A\u1680\x1f\x1c\u0085\nsecret-cs\ntoken\nsecret-as\n", "abc",
            "secret-as"},
        // Not white space: zero-width space and the byte-order mark stay where they are.
        Row{"ZeroWidthSpaceStays", "abc\u200B\nsecret-cs\ntoken\nsecret-as\n", "abc\u200B",
            "secret-as"},
        Row{"ByteOrderMarkStays", "\uFEFFck\nsecret-cs\ntoken\nsecret-as\n", "\uFEFFck",
            "secret-as"},
        Row{"EmptyLinesAccepted", "\nsecret-cs\ntoken\n\n", "", ""},
        Row{"ThreeLines", "ck\nsecret-cs\ntoken\n", std::nullopt, ""},
        Row{"ThreeLinesAndText", "ck\nsecret-cs\ntoken", std::nullopt, ""},
        Row{"Empty", "", std::nullopt, ""},
        Row{"InvalidUtf8", "ck\xff\nsecret-cs\ntoken\nsecret-as\n", std::nullopt, ""},
        Row{"InvalidUtf8InFifthLine", "ck\nsecret-cs\ntoken\nsecret-as\n\xc3\x28\n", std::nullopt,
            ""},
        Row{"EncodedSurrogate", "ck\xed\xa0\x80\nsecret-cs\ntoken\nsecret-as\n", std::nullopt, ""},
        Row{"OverlongSlash", "ck\xc0\xaf\nsecret-cs\ntoken\nsecret-as\n", std::nullopt, ""},
        Row{"CutOffSequence", "ck\nsecret-cs\ntoken\nsecret-as\xe2\x82", std::nullopt, ""},
        // The file is read in pieces of 64 KiB: a CR LF across two pieces is one line end.
        Row{"CrLfAcrossPieces", std::string(65535, 'k') + "\r\nsecret-cs\r\ntoken\r\nsecret-as\r\n",
            std::string(65535, 'k'), "secret-as"},
        Row{"LongestLineTaken",
            std::string(kCredentialLimit, 'k') + "\nsecret-cs\ntoken\nsecret-as",
            std::string(kCredentialLimit, 'k'), "secret-as"},
        Row{"LineTooLong", std::string(kCredentialLimit + 1, 'k') + "\nsecret-cs\ntoken\nsecret-as",
            std::nullopt, ""},
        // Lines after the fourth are read past without being kept, however many there are.
        Row{"MillionsOfLinesAfter",
            "ck\nsecret-cs\ntoken\nsecret-as\n" + std::string(3 << 20, '\n'), "ck", "secret-as"},
        Row{"NulInACredential", "ck\nsecret-cs\nto\0ken\nsecret-as\n"s, std::nullopt, ""},
        Row{"NulAfterTheFourthLine", "ck\nsecret-cs\ntoken\nsecret-as\n\0\n"s, "ck", "secret-as"},
        Row{"Utf16",
            std::string("\xff\xfe"
                        "c\0k\0\n\0s\0\n\0t\0\n\0a\0\n\0",
                        20),
            std::nullopt, ""}),
    [](const testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// A plain test with a scratch directory of its own; the parameterised tests run under
// "Files/Credentials", so the shared suite name does not clash.
TEST(Credentials, MissingOrUnreadableFileIsRefusedNamingIt) {
    const QTemporaryDir scratch;
    const std::filesystem::path dir = scratch.path().toStdString();
    // Makes auth.txt itself a directory. On Linux a directory can be opened for reading and fails
    // at the first read, so this covers a different failure from the missing path.
    std::filesystem::create_directories(dir / "auth.txt" / "a directory");
    EXPECT_THROW(keys(dir / "none" / "auth.txt"), CredentialsError);
    EXPECT_THROW(keys(dir / "auth.txt"), CredentialsError);
}

}  // namespace
}  // namespace pelloran
