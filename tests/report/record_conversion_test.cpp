// SPDX-License-Identifier: Apache-2.0
// The conversion to CSV and JSON Lines, through the function and through the real
// pelloran-report without a window: the fixture's rows, and every input it refuses with one line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "report/record_conversion.h"
#include "tests/report/report_fixture.h"
#include "tests/support/child_process.h"

namespace report {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = PELLORAN_BINARY_DIR "/pelloran-report";
const fs::path kData = fs::path(PELLORAN_TEST_DATA) / "report";

class Conversion : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch_.isValid()); }

    fs::path in(const std::string& name) const {
        return fs::path(scratch_.path().toStdString()) / name;
    }
    fs::path write(const std::string& name, const std::string& bytes) const {
        std::ofstream(in(name), std::ios::binary) << bytes;
        return in(name);
    }
    pelloran::test::ChildResult run(std::vector<std::string> arguments) const {
        return pelloran::test::runChild(kProgram, scratch_.path().toStdString(),
                                        std::chrono::seconds(60), std::move(arguments));
    }

    QTemporaryDir scratch_;
};

TEST_F(Conversion, WritesTheFixturesRowsAsCsvAndJsonLines) {
    const ConversionCounts counts =
        convertRecordFile(test::kFixture, in("out.csv"), ExportFormat::csv);
    EXPECT_EQ(counts.records, test::kFixtureRecords.size());
    EXPECT_EQ(counts.skippedLines, test::kFixtureSkipped);
    EXPECT_EQ(counts.tornBytes, test::kFixtureTorn);
    EXPECT_EQ(test::fileBytes(in("out.csv")), test::fileBytes(kData / "fixture.expected.csv"));
    convertRecordFile(test::kFixture, in("out.jsonl"), ExportFormat::jsonLines);
    EXPECT_EQ(test::fileBytes(in("out.jsonl")), test::fileBytes(kData / "fixture.expected.jsonl"));
}

TEST_F(Conversion, TheProgramWritesTheSameWithoutAWindow) {
    for (const auto& [option, expected] :
         {std::pair{"--csv", "fixture.expected.csv"}, {"--jsonl", "fixture.expected.jsonl"}}) {
        const pelloran::test::ChildResult r = run({option, "out", test::kFixture.string()});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(test::fileBytes(in("out")), test::fileBytes(kData / expected)) << option;
    }
}

TEST_F(Conversion, AnEmptyRecordFileGivesTheHeaderAlone) {
    convertRecordFile(write("empty.csv", ""), in("out.csv"), ExportFormat::csv);
    EXPECT_EQ(test::fileBytes(in("out.csv")),
              "created_at,username,id,link,sentiment,text,sentiment_label\r\n");
    convertRecordFile(in("empty.csv"), in("out.jsonl"), ExportFormat::jsonLines);
    EXPECT_EQ(test::fileBytes(in("out.jsonl")), "");
}

struct BadInput {
    const char* name;
    std::string record;   // what FILE holds; "" for no file, "/" for a folder
    const char* message;  // the line on standard error, after "pelloran-report: <FILE>"
};

void PrintTo(const BadInput& b, std::ostream* os) {
    *os << b.name;
}

class ConversionRefuses : public Conversion, public testing::WithParamInterface<BadInput> {};

TEST_P(ConversionRefuses, WithOneLineAndStatusOneLeavingTheOutputAsItWas) {
    const BadInput& bad = GetParam();
    fs::path file = in("records.csv");
    std::string expected;
    if (bad.record == "/") {
        fs::create_directory(file);
        expected = "pelloran-report: " + file.string() + bad.message;
    } else if (bad.record.empty()) {
        expected = "pelloran-report: cannot open the record file " + file.string() + bad.message;
    } else {
        write("records.csv", bad.record);
        expected = "pelloran-report: " + file.string() + bad.message;
    }
    write("out.csv", "what was there\n");
    const pelloran::test::ChildResult r = run({"--csv", in("out.csv").string(), file.string()});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expected + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::fileBytes(in("out.csv")), "what was there\n");
    // Nothing written beside it is left behind.
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.path().toStdString())) {
        EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
    }
}

const std::string kRecord =
    "Twitter Username: al\nTweet: caf\xC3\xA9\"\nLink: https://twitter.com/al/status/42\n"
    "Sentiment: Neutral\n\n\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ConversionRefuses,
    testing::Values(BadInput{"a missing file", "", ": No such file or directory"},
                    BadInput{"a folder", "/", " is a folder, not a record file"},
                    BadInput{"Latin-1 text", kRecord + "Twitter Username: bo\nTweet: caf\xE9\"\n",
                             " is not UTF-8 text (line 8)"},
                    BadInput{"an overlong form", kRecord + kRecord + "\xC0\xAF\n",
                             " is not UTF-8 text (line 13)"},
                    BadInput{"a character cut short at the end, in no record", kRecord + "x\xC3",
                             " is not UTF-8 text: it ends inside a character"}));

TEST_F(Conversion, ARecordCutInsideACharacterAtTheEndIsLeftOut) {
    const fs::path file = write("records.csv", kRecord + "Twitter Username: bo\nTweet: caf\xC3");
    const ConversionCounts counts = convertRecordFile(file, in("out.csv"), ExportFormat::csv);
    EXPECT_EQ(counts.records, 1u);
    EXPECT_EQ(counts.tornBytes, 32u);
}

TEST_F(Conversion, RefusesToWriteOverTheRecordFileItself) {
    const fs::path file = write("records.csv", kRecord);
    fs::create_symlink(file, in("link.csv"));
    for (const fs::path& out : {file, in("link.csv")}) {
        const pelloran::test::ChildResult r = run({"--jsonl", out.string(), file.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "pelloran-report: " + out.string() +
                             " is the record file itself; choose another name for the JSON Lines "
                             "file\n");
    }
    EXPECT_EQ(test::fileBytes(file), kRecord);
}

TEST_F(Conversion, AnOutputThatCannotBeWrittenIsOneLine) {
    const pelloran::test::ChildResult r =
        run({"--csv", in("no/such/folder/out.csv").string(), test::kFixture.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pelloran-report: cannot create the CSV file " +
                         in("no/such/folder/out.csv").string() + ": No such file or directory\n");
}

struct Usage {
    std::vector<std::string> arguments;
    int status;
    const char* out;  // the start of standard output
    const char* err;
};

class CommandLine : public Conversion, public testing::WithParamInterface<Usage> {};

TEST_P(CommandLine, AnswersWithoutAWindow) {
    const pelloran::test::ChildResult r = run(GetParam().arguments);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_TRUE(r.out.starts_with(GetParam().out)) << r.out;
    // The toolkit, where it starts, may note its own things about the session first.
    EXPECT_TRUE(r.err.ends_with(GetParam().err)) << r.err;
    EXPECT_EQ(r.err.empty(), std::string_view(GetParam().err).empty()) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        Usage{{"--help"}, 0, "Usage: pelloran-report [FILE]\n", ""},
        Usage{{"--version"}, 0, "pelloran-report ", ""},
        Usage{{"--csv", "out.csv"},
              2,
              "",
              "pelloran-report: --csv takes two arguments: --csv OUT FILE\n"},
        Usage{{"--jsonl", "a", "b", "c"},
              2,
              "",
              "pelloran-report: --jsonl takes two arguments: --jsonl OUT FILE\n"},
        Usage{{"--help", "--version"},
              2,
              "",
              "pelloran-report: unexpected argument \"--help\"; see pelloran-report --help\n"},
        // These start the toolkit, which takes its own options first.
        Usage{
            {"-platform", "offscreen", "--frobnicate"},
            2,
            "",
            "pelloran-report: unexpected argument \"--frobnicate\"; see pelloran-report --help\n"},
        Usage{{"a.csv", "b.csv"},
              2,
              "",
              "pelloran-report: unexpected argument \"b.csv\"; see pelloran-report --help\n"}));

}  // namespace
}  // namespace report
