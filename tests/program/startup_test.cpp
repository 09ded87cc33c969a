// SPDX-License-Identifier: Apache-2.0
// Start-up and ending of the real program, each in a fresh working directory.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/heartbeat_lines.h"
#include "tests/support/child_process.h"

namespace pelloran {
namespace {

const std::filesystem::path program = PELLORAN_BINARY_DIR "/pelloran";
const std::filesystem::path exitProbe = PELLORAN_BINARY_DIR "/tests/program/pelloran_exit_probe";
const std::string goodAuth = "ck-secret-1\ncs-secret-2\nat-secret-3\nas-secret-4\n";
// Qt on X11 with no X server to reach: whatever needs a display fails.
const std::vector<std::string> noDisplay{"QT_QPA_PLATFORM=xcb", "DISPLAY", "WAYLAND_DISPLAY"};

class StartUp : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        dir = scratch_.path().toStdString();
    }

    void writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    void copyLogo(const std::string& from) const {
        std::filesystem::copy_file(std::filesystem::path(PELLORAN_TEST_DATA) / from,
                                   dir / "logo.jpg");
    }
    test::ChildResult run(const std::filesystem::path& binary,
                          std::vector<std::string> arguments = {},
                          const std::vector<std::string>& environment = {}) const {
        return test::runChild(binary, dir, std::chrono::seconds(60), std::move(arguments),
                              environment);
    }

    QTemporaryDir scratch_;  // a working directory of its own, removed with the test
    std::filesystem::path dir;
};

struct Failure {
    const char* name;
    std::optional<std::string> auth;  // none: no auth.txt
    std::optional<std::string> logo;  // test data file copied to logo.jpg; none: no logo.jpg
    const char* named;                // what the report must name
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class StartUpFailure : public StartUp, public testing::WithParamInterface<Failure> {};

// Each stops start-up before the event loop: a report on standard error, status 1, nothing on
// standard output, and never a credential.
TEST_P(StartUpFailure, ReportsAndExitsWithStatus1) {
    const Failure& f = GetParam();
    if (f.auth) {
        writeFile("auth.txt", *f.auth);
    }
    if (f.logo) {
        copyLogo(*f.logo);
    }
    const test::ChildResult r = run(program);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(f.named), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    for (const char* secret : {"ck-secret", "cs-secret", "at-secret", "as-secret"}) {
        EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpFailure,
    testing::Values(
        Failure{"NoCredentials", std::nullopt, "banner_square.jpg", "auth.txt"},
        Failure{"ThreeLines", "ck-secret-1\ncs-secret-2\nat-secret-3\n", "banner_square.jpg",
                "auth.txt"},
        Failure{"NotUtf8", "ck-secret-1\xff\ncs-secret-2\nat-secret-3\nas-secret-4\n",
                "banner_square.jpg", "auth.txt"},
        Failure{"EmptyCredentials", "", "banner_square.jpg", "has 0 lines"},
        Failure{"BinaryCredentials", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xd8", "banner_square.jpg",
                "not valid UTF-8"},
        Failure{"NulInCredentials",
                std::string("ck-secret-1\ncs-secret-2\0\nat-secret-3\nas-secret-4\n", 49),
                "banner_square.jpg", "NUL"},
        Failure{"NoBanner", goodAuth, std::nullopt, "logo.jpg"},
        Failure{"UndecodableBanner", goodAuth, "banner_not_a_picture.jpg", "logo.jpg"},
        Failure{"EmptyBanner", goodAuth, "banner_empty.jpg", "logo.jpg"},
        Failure{"PngUnderTheBannersName", goodAuth, "banner_png_named_jpg.jpg", "Not a JPEG file"},
        Failure{"BannerHeaderClaims30000x30000", goodAuth, "banner_30000x30000.jpg",
                "30000 x 30000 pixels"},
        Failure{"ProgressiveBannerHeaderClaims10950x10950", goodAuth,
                "banner_progressive_claims_10950x10950.jpg", "10950 x 10950 pixels"}),
    [](const testing::TestParamInfo<Failure>& p) { return std::string(p.param.name); });

TEST_F(StartUp, ABannerThatIsADirectoryIsReported) {
    writeFile("auth.txt", goodAuth);
    std::filesystem::create_directories(dir / "logo.jpg");
    const test::ChildResult r = run(program);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"logo.jpg\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
}

// Half the banner is there: the window comes up all the same, after a warning that names it.
TEST_F(StartUp, ACutShortBannerStartsWithAWarning) {
    writeFile("auth.txt", goodAuth);
    copyLogo("banner_truncated.jpg");
    const test::ChildResult r = run(exitProbe);
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Pelloran warning: the banner picture \"logo.jpg\" is cut short"),
              std::string::npos)
        << r.err;
}

TEST_F(StartUp, UnreadableCredentialsFileIsReported) {
    std::filesystem::create_directories(dir / "auth.txt");
    copyLogo("banner_square.jpg");
    const test::ChildResult r = run(program);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("auth.txt"), std::string::npos) << r.err;
}

// Closing the window ends the process while three heartbeat workers are still running, and
// every line queued before it is written.
TEST_F(StartUp, ClosingTheWindowEndsTheProcessWhileWorkersRun) {
    writeFile("auth.txt", goodAuth);
    copyLogo("banner_square.jpg");
    const test::ChildResult r = run(exitProbe);
    ASSERT_TRUE(r.finished) << "still running; output:\n" << r.out << r.err;
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.status, 0) << r.err;

    std::set<std::string> names;
    std::size_t started = 0;
    std::size_t qt = 0;
    int burst = 0;  // the probe's burst lines, which come in order
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("qt ", 0) == 0) {
            ++qt;
        } else if (line == "started") {
            ++started;
        } else if (auto name = test::heartbeatName(line)) {
            names.insert(*name);
        } else if (line == "burst " + std::to_string(burst)) {
            ++burst;
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    EXPECT_EQ(qt, 1u);
    EXPECT_EQ(started, 3u);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(burst, 20000);
}

struct CommandLine {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* out;  // what standard output starts with ("" for nothing at all)
    const char* err;  // what standard error holds ("" for nothing at all)
};

void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name;
}

class StartUpCommandLine : public StartUp, public testing::WithParamInterface<CommandLine> {};

// In an empty folder, where a start would fail, and with no display: the two options answer
// before start-up, and anything but Qt's options is refused before it.
TEST_P(StartUpCommandLine, AnswersOrRefusesBeforeStartingUp) {
    const CommandLine& c = GetParam();
    const test::ChildResult r = run(program, c.arguments, noDisplay);
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    if (std::string(c.out).empty()) {
        EXPECT_EQ(r.out, "");
    }
    if (std::string(c.err).empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.err, c.err);
    }
}

const char* const help = "Usage: pelloran [--help | --version] [Qt's options]\n\nPelloran";

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpCommandLine,
    testing::Values(
        CommandLine{"Help", {"--help"}, 0, help, ""},
        CommandLine{
            "HelpAmongQtsOptions", {"-platform", "offscreen", "--help", "-reverse"}, 0, help, ""},
        CommandLine{"Version", {"--version"}, 0, "pelloran " PELLORAN_VERSION "\n", ""},
        CommandLine{"VersionAfterAQtOption",
                    {"--style=Fusion", "--version"},
                    0,
                    "pelloran " PELLORAN_VERSION "\n",
                    ""},
        CommandLine{"UnknownOption",
                    {"--frobnicate"},
                    2,
                    "",
                    "pelloran: unexpected argument \"--frobnicate\"; pelloran takes no options but "
                    "--help, --version and Qt's own\n"},
        CommandLine{"UnknownOptionAmongQtsOptions",
                    {"-style", "Fusion", "--verbose", "-session", "x"},
                    2,
                    "",
                    "pelloran: unexpected argument \"--verbose\"; pelloran takes no options but "
                    "--help, --version and Qt's own\n"},
        CommandLine{"OptionThatQt6NoLongerTakes",
                    {"-graphicssystem", "raster"},
                    2,
                    "",
                    "pelloran: unexpected argument \"-graphicssystem\"; pelloran takes no options "
                    "but --help, --version and Qt's own\n"},
        CommandLine{"QtsOptionWithoutItsValue",
                    {"-reverse", "-platform"},
                    2,
                    "",
                    "pelloran: Qt's option \"-platform\" needs a value\n"},
        CommandLine{"HelpWithMore",
                    {"--help", "now"},
                    2,
                    "",
                    "pelloran: unexpected argument \"now\"; pelloran takes no options but --help, "
                    "--version and Qt's own\n"}),
    [](const testing::TestParamInfo<CommandLine>& p) { return std::string(p.param.name); });

TEST_F(StartUp, HelpListsQtsOptionsOnOneLine) {
    const test::ChildResult r = run(program, {"--help"}, noDisplay);
    ASSERT_TRUE(r.finished);
    const std::size_t at = r.out.find("\nQt's own options");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    for (const char* option :
         {" -platform ", " -display ", " -style ", " -stylesheet ", " -session ", " -reverse ",
          " -qwindowgeometry ", " -widgetcount "}) {
        EXPECT_NE(line.find(option), std::string::npos) << option << " not in: " << line;
    }
}

struct QtOptions {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    const char* took;  // what the probe's line on what Qt took must hold
};

void PrintTo(const QtOptions& o, std::ostream* os) {
    *os << o.name;
}

class StartUpWithQtsOptions : public StartUp, public testing::WithParamInterface<QtOptions> {};

// The program starts with Qt's own options, which reach Qt: the probe, which is the program with
// its window closed by itself, says what Qt made of them.
TEST_P(StartUpWithQtsOptions, StartsAndQtTakesThem) {
    const QtOptions& o = GetParam();
    writeFile("auth.txt", goodAuth);
    copyLogo("banner_square.jpg");
    const test::ChildResult r = run(exitProbe, o.arguments, o.environment);
    ASSERT_TRUE(r.finished) << r.err;
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.out.find("qt ");
    ASSERT_NE(at, std::string::npos) << r.out << r.err;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NE(line.find(o.took), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpWithQtsOptions,
    testing::Values(
        // Without the option there is no display to start on.
        QtOptions{"PlatformOffscreen", {"-platform", "offscreen"}, noDisplay, "platform=offscreen"},
        QtOptions{
            "PlatformWithTwoDashes", {"--platform", "offscreen"}, noDisplay, "platform=offscreen"},
        QtOptions{"StyleFusion", {"-style", "Fusion"}, {}, "style=fusion"},
        QtOptions{"StyleWindows", {"-style=Windows"}, {}, "style=windows"},
        QtOptions{"Session", {"-session", "x"}, {}, "session=x"},
        QtOptions{"Reverse", {"-reverse", "-qwindowtitle", "Pelloran"}, {}, "direction=rtl"},
        QtOptions{"X11sOptionsOnAnotherPlatform",
                  {"-display", ":1", "-name", "pelloran", "-nograb", "-geometry", "700x650+0+0"},
                  {},
                  "platform=offscreen"}),
    [](const testing::TestParamInfo<QtOptions>& p) { return std::string(p.param.name); });

// auth.txt is read before Qt opens its display: its failure is reported even where none can be
// reached, before any window.
TEST_F(StartUp, CredentialsAreReadBeforeQtReachesForADisplay) {
    copyLogo("banner_square.jpg");
    const test::ChildResult r = run(program, {"-platform", "xcb", "-display", ":99"}, noDisplay);
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("auth.txt"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace pelloran
