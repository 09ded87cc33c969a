#include "stream/text_copy.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>

#include "stream/files.h"

namespace pelloran {
namespace {

using test::readBytes;
using test::writeBytes;

struct CopyCase {
    const char* name;
    std::optional<std::string> recordFile;    // nullopt: there is none
    std::optional<std::string> expectedCopy;  // nullopt: the copy fails
    const char* failure = "";                 // part of the failure's description
};

void PrintTo(const CopyCase& row, std::ostream* os) {
    *os << row.name;
}

class TextCopy : public testing::TestWithParam<CopyCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

const std::string earlierCopy = "an earlier copy\n";

TEST_P(TextCopy, CopiesEveryLineOrLeavesTheCopyAlone) {
    const CopyCase& c = GetParam();
    if (c.recordFile) {
        writeBytes(path("out.csv"), *c.recordFile);
    }
    writeBytes(path("out.txt"), earlierCopy);

    if (c.expectedCopy) {
        makeTextCopy(path("out.csv"), path("out.txt"));
        EXPECT_EQ(readBytes(path("out.txt")), c.expectedCopy);
    } else {
        try {
            makeTextCopy(path("out.csv"), path("out.txt"));
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
        }
        EXPECT_EQ(readBytes(path("out.txt")), earlierCopy);
    }
    EXPECT_EQ(readBytes(path("out.csv")), c.recordFile);  // never changed
}

const std::string oneRecord =
    "Twitter Username: al\nTweet: Hi there\"\nLink: https://twitter.com/al/status/42\n"
    "Sentiment: Postive\n\n\n";

// Line ends across the copy's read pieces (64 KiB): a CR LF split between two pieces is one.
std::string across(const std::string& lineEnd) {
    return std::string(64 * 1024 - 1, 'a') + lineEnd + "b\n";
}

std::string manyRecords() {
    std::string many;
    for (int i = 0; i < 2000; ++i) {
        many += oneRecord;
    }
    return many;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextCopy,
    testing::Values(
        CopyCase{"AsciiRecordsStayTheSame", oneRecord + oneRecord, oneRecord + oneRecord},
        CopyCase{"LineEndsBecomeLf", "a\r\nb\rc\nd\r\r\ne\n\r", "a\nb\nc\nd\n\ne\n\n"},
        CopyCase{"LastLineGetsItsLineEnd", "a\nlast", "a\nlast\n"},
        CopyCase{"EmptyRecordFileEmptiesTheCopy", "", ""},
        CopyCase{"Utf8StaysWhole",
                 "\xEF\xBB\xBF"
                 "caf\xC3\xA9 \xF0\x9F\x98\x85\r\nnext\n",
                 "\xEF\xBB\xBF"
                 "caf\xC3\xA9 \xF0\x9F\x98\x85\nnext\n"},
        CopyCase{"CrLfSplitBetweenPieces", across("\r\n"),
                 std::string(64 * 1024 - 1, 'a') + "\nb\n"},
        CopyCase{"CrAtPieceEnd", across("\r"), std::string(64 * 1024 - 1, 'a') + "\nb\n"},
        CopyCase{"ManyPieces", manyRecords(), manyRecords()},
        CopyCase{"NotUtf8NamesTheLine",
                 "one\r\ntwo\rthr\xE9"
                 "e\nfour\n",
                 std::nullopt, "line 3"},
        CopyCase{"EndsInsideACharacter", "one\n\xE2\x82", std::nullopt, "line 2"},
        CopyCase{"NoRecordFile", std::nullopt, std::nullopt, "out.csv"}),
    [](const testing::TestParamInfo<CopyCase>& row) { return std::string(row.param.name); });

TEST(TextCopyFile, CopyThatCannotBeCreatedWritesNothing) {
    QTemporaryDir dir;
    const std::string csv = dir.filePath("out.csv").toStdString();
    writeBytes(csv, oneRecord);
    std::filesystem::create_directory(dir.filePath("out.txt").toStdString());
    EXPECT_THROW(makeTextCopy(csv, dir.filePath("out.txt").toStdString()), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(dir.filePath("out.txt").toStdString()));
}

TEST(TextCopyFile, CopyThatCannotBeWrittenFails) {
    QTemporaryDir dir;
    const std::string csv = dir.filePath("out.csv").toStdString();
    writeBytes(csv, oneRecord);
    EXPECT_THROW(makeTextCopy(csv, "/dev/full"), std::system_error);
}

}  // namespace
}  // namespace pelloran
