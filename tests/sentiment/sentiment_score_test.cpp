// SPDX-License-Identifier: Apache-2.0
// The sentiment-score command, run as a separate process the way it is used from outside.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "sentiment/analyser.h"

namespace {

namespace fs = std::filesystem;

// A scratch directory removed with the test.
struct ScratchDir {
    // The process id keeps test processes running side by side out of each other's files. Calls
    // within one process reuse the same path, one after another.
    fs::path path =
        fs::temp_directory_path() / ("sentiment-score-test-" + std::to_string(::getpid()));
    ScratchDir() { fs::create_directories(path); }
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the test process.
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Input and output go through files in a scratch directory that lives until the output has been
// read. The status is what std::system returns, on POSIX a wait status rather than a plain exit
// code; 0 means the command ended normally with exit code 0.
std::string runTool(const std::string& input, int& status) {
    const ScratchDir dir;
    const fs::path in = dir.path / "in.txt";
    const fs::path out = dir.path / "out.txt";
    // The unnamed stream is closed at the end of this statement, so the input is written out
    // before the tool starts.
    std::ofstream(in, std::ios::binary) << input;
    // The single quotes keep paths with spaces whole in the shell.
    const std::string command = std::string("'") + PELLORAN_BINARY_DIR +
                                "/tools/sentiment-score' < '" + in.string() + "' > '" +
                                out.string() + "'";
    status = std::system(command.c_str());
    std::ifstream result(out, std::ios::binary);
    std::ostringstream text;
    // Copying an empty file sets the fail bit on the text stream, but str() still returns an empty
    // string, as the empty-input test expects.
    text << result.rdbuf();
    return text.str();
}

std::string fourDecimals(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f\n", value);
    return buffer;
}

// The expected lines come from the analyser in this process, so the tool must match the library,
// line for line. The empty line counts as well and gives "0.0000".
TEST(SentimentScoreTool, PrintsOnePolarityPerLineInOrder) {
    const std::vector<std::string> lines = {
        "The book was good.",
        "",
        "not bad at all",
        "I hate Mondays!!!",
        R"j(escaped \ud83d\ude00 :)")j",
        "the table is brown",
        "\xFF\xFE broken bytes good",
    };
    std::string input;
    std::string expected;
    for (const std::string& line : lines) {
        input += line + "\n";
        expected += fourDecimals(sentiment::Analyser::shared().polarity(line));
    }
    input += "a last line without its LF is great";  // still scored
    expected +=
        fourDecimals(sentiment::Analyser::shared().polarity("a last line without its LF is great"));

    int status = -1;
    EXPECT_EQ(runTool(input, status), expected);
    EXPECT_EQ(status, 0);
    // Anchors the comparison to a known value, since both sides above rest on the same library.
    EXPECT_EQ(expected.substr(0, 7), "0.4404\n");  // the first line, as worked out by hand
}

// No bytes means no lines, unlike a lone line feed, which is one empty line and gets a score.
TEST(SentimentScoreTool, EmptyInputGivesNoOutput) {
    int status = -1;
    EXPECT_EQ(runTool("", status), "");
    EXPECT_EQ(status, 0);
}

}  // namespace
