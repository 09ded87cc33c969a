// SPDX-License-Identifier: Apache-2.0
// What starts pelloran-demo: scripts/run without auth.txt (and the program with one) and
// scripts/demo, each copied into a tree of the test's own whose deps, build and programs are
// stubs, so that nothing is installed, built or reached; and the demo program itself, which
// takes no options and needs logo.jpg, but never auth.txt.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/stream/files.h"
#include "tests/support/child_process.h"

namespace pelloran {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path sourceDir = PELLORAN_SOURCE_DIR;
const fs::path demoProgram = PELLORAN_BINARY_DIR "/pelloran-demo";

void writeScript(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// A copy of the repository's start scripts over stubs: deps and build note that they ran, and
// each program says which it is and where it runs.
class StartScripts : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        root_ = fs::path(scratch_.path().toStdString()) / "repo";
        for (const char* script : {"run", "demo"}) {
            fs::create_directories(root_ / "scripts");
            fs::copy_file(sourceDir / "scripts" / script, root_ / "scripts" / script);
        }
        writeScript(root_ / "scripts/deps", "echo deps >> calls\n");
        writeScript(root_ / "scripts/build", "echo \"build $*\" >> calls\n");
        writeScript(root_ / "build/release/pelloran", "echo \"pelloran in $(pwd)\"\n");
        writeScript(root_ / "build/release/pelloran-demo", "echo \"pelloran-demo in $(pwd)\"\n");
    }

    // Runs the script from elsewhere, as a user may.
    test::ChildResult start(const char* script) const {
        return test::runChild(root_ / "scripts" / script, scratch_.path().toStdString(),
                              std::chrono::seconds(60));
    }

    std::string calls() const { return test::readBytes(root_ / "calls").value_or(""); }

    QTemporaryDir scratch_;
    fs::path root_;
};

struct Start {
    const char* name;
    const char* script;
    bool credentials;     // an auth.txt in the repository root
    const char* started;  // the program it ends in
    bool toldWhy;         // one line on standard error says why the demo starts
};

void PrintTo(const Start& s, std::ostream* os) {
    *os << s.name;
}

class StartScriptsWith : public StartScripts, public testing::WithParamInterface<Start> {};

// Each keeps the promise of its first lines (what is missing is installed, then it builds) and
// ends in the program it names, in the repository root.
TEST_P(StartScriptsWith, StartTheirProgramInTheRepositoryRoot) {
    const Start& s = GetParam();
    if (s.credentials) {
        std::ofstream(root_ / "auth.txt") << "1\n2\n3\n4\n";
    }
    const test::ChildResult r = start(s.script);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string(s.started) + " in " + root_.string() + "\n");
    EXPECT_EQ(calls(), "deps\nbuild release\n");
    if (!s.toldWhy) {
        EXPECT_EQ(r.err, "");
        return;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr("no auth.txt"));
    EXPECT_THAT(r.err, HasSubstr("pelloran-demo"));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, StartScriptsWith,
    testing::Values(Start{"RunWithoutCredentials", "run", false, "pelloran-demo", true},
                    Start{"RunWithCredentials", "run", true, "pelloran", false},
                    Start{"DemoWithoutCredentials", "demo", false, "pelloran-demo", false},
                    Start{"DemoWithCredentials", "demo", true, "pelloran-demo", false}),
    [](const testing::TestParamInfo<Start>& p) { return std::string(p.param.name); });

class DemoProgram : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(scratch_.isValid()); }
    test::ChildResult run(std::vector<std::string> arguments = {}) const {
        return test::runChild(demoProgram, scratch_.path().toStdString(), std::chrono::seconds(60),
                              std::move(arguments));
    }
    QTemporaryDir scratch_;
};

// Its command line is read as the program's is: --help names the sample accounts, Qt's options
// pass, anything else is refused before anything starts.
TEST_F(DemoProgram, AnswersItsCommandLineAsTheProgramDoes) {
    const test::ChildResult help = run({"--help"});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.status, 0);
    for (const char* name : {"thirty_posts", "full_timeline", "protected_one", "no_such_user"}) {
        EXPECT_THAT(help.out, HasSubstr(name));
    }
    EXPECT_EQ(help.err, "");

    const test::ChildResult refused = run({"--frobnicate"});
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_THAT(refused.err, ::testing::StartsWith("pelloran-demo: unexpected argument "
                                                   "\"--frobnicate\""));
}

// An auth.txt that the program could not read is no business of the demo's; the banner is.
TEST_F(DemoProgram, NeedsTheBannerButNeverTheCredentials) {
    fs::create_directory(fs::path(scratch_.path().toStdString()) / "auth.txt");
    const test::ChildResult r = run({"-platform", "offscreen"});  // Qt's option is let through
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("pelloran-demo: a sample service on http://127.0.0.1:"));
    EXPECT_THAT(r.err, HasSubstr("thirty_posts (30 posts)"));
    EXPECT_THAT(r.err, HasSubstr("logo.jpg"));
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("auth.txt")));
}

}  // namespace
}  // namespace pelloran
