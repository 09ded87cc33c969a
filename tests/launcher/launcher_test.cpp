// SPDX-License-Identifier: Apache-2.0
// The launcher's starts, each against a temporary home folder of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "launcher/error_lines.h"
#include "launcher/launcher.h"
#include "tests/support/child_process.h"
#include "tests/support/message_box_catcher.h"

namespace pelloran {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const fs::path sharedBanner = PELLORAN_SOURCE_DIR "/logo.jpg";
const fs::path installedLauncher = PELLORAN_LAUNCHER;
const fs::path probe = PELLORAN_LAUNCHER_PROBE;
const fs::path stub = PELLORAN_LAUNCHER_STUB;
const fs::path realProgram = PELLORAN_PROGRAM;
const fs::path exitProbe = PELLORAN_EXIT_PROBE;  // the real program, closing its window itself
const fs::path testData = PELLORAN_TEST_DATA;
const std::string goodAuth = "ck-secret-1\ncs-secret-2\nat-secret-3\nas-secret-4\n";
// Qt on X11 with no X server to reach: a box cannot be shown.
const std::vector<std::string> noDisplay{"QT_QPA_PLATFORM=xcb", "DISPLAY", "WAYLAND_DISPLAY"};

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Sets an environment variable of this process, which the program the launcher runs inherits,
// until it goes.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
};

// Sends standard error (descriptor 2) to a file until text() is called.
class StderrCapture {
  public:
    StderrCapture() : file_(std::tmpfile(), &std::fclose), saved_(::dup(2)) {
        std::fflush(stderr);
        ::dup2(::fileno(file_.get()), 2);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() {
        restore();
        std::rewind(file_.get());
        std::string bytes;
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file_.get())) {
            bytes.append(buffer, got);
        }
        return bytes;
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
    }

    std::unique_ptr<std::FILE, decltype(&std::fclose)> file_;
    int saved_;
};

class LauncherStart : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(homeDir_.isValid());
        home = homeDir_.path().toStdString();
        // Where the installed launcher puts the folder for this home (no user-dirs.dirs in it).
        folder = home / "Documents" / "Pelloran";
        startDir = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(startDir);  // a start that failed to run the program has moved here
    }

    launcher::Places places() const { return {folder, sharedBanner, stub}; }

    struct Told {
        int status = -1;
        std::optional<test::MessageBoxCatcher::Seen> box;
        std::string err;
    };

    // A start in this process, for starts that do not reach the program: the box is caught.
    static Told startHere(launcher::Places where) {
        test::MessageBoxCatcher catcher;
        StderrCapture err;
        Told told;
        told.status = launcher::Launcher(std::move(where)).start();
        told.err = err.text();
        told.box = catcher.seen();
        return told;
    }

    // A start as installed (the folder chosen from HOME), in a child process whose program is the
    // stub, with the launcher's own `arguments` and `environment` (as test::runChild takes it).
    test::ChildResult startAsInstalled(std::vector<std::string> arguments = {},
                                       std::vector<std::string> environment = {}) const {
        arguments.insert(arguments.begin(), {sharedBanner.string(), stub.string()});
        environment.insert(environment.end(), {"HOME=" + home.string(), "XDG_CONFIG_HOME"});
        return test::runChild(probe, startDir, std::chrono::seconds(60), std::move(arguments),
                              environment);
    }

    // The box that `told` saw, which must have `icon`, the program's title and one OK button:
    // its text, or "" after a failure when there was none.
    static std::string boxText(const Told& told, QMessageBox::Icon icon) {
        if (!told.box.has_value()) {
            ADD_FAILURE() << "no message box; standard error:\n" << told.err;
            return "";
        }
        EXPECT_EQ(told.box->icon, icon);
        EXPECT_EQ(told.box->title, QStringLiteral("Pelloran"));
        EXPECT_EQ(told.box->buttons, 1);
        EXPECT_TRUE(told.box->okButton);
        return told.box->text.toStdString();
    }

    // Every entry of the folder with its bytes (a link: where it points).
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            found[entry.path().filename().string()] =
                entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                   : readBytes(entry.path());
        }
        return found;
    }

    void expectToldWhereAuthTxtGoes(const Told& told) const {
        EXPECT_EQ(told.status, 1);
        const std::string text = boxText(told, QMessageBox::Information);
        std::ostringstream ownLine;  // the path on a line of its own, to copy from
        ownLine << '\n' << (folder / "auth.txt").string() << '\n';
        EXPECT_THAT(text, HasSubstr(ownLine.str()));
        EXPECT_THAT(text, HasSubstr("1. consumer key\n2. consumer secret\n3. access token\n"
                                    "4. access token secret\n"));
        EXPECT_THAT(told.err, HasSubstr(text + "\n"));
    }

    QTemporaryDir homeDir_;  // a fresh home for each test, removed with it
    fs::path home;
    fs::path folder;
    fs::path startDir;
};

TEST_F(LauncherStart, FirstStartMakesTheFolderWithTheBannerAndTellsWhereAuthTxtGoes) {
    const Told told = startHere(places());
    expectToldWhereAuthTxtGoes(told);
    ASSERT_TRUE(fs::is_directory(folder));
    const std::map<std::string, std::string> expected{{"logo.jpg", readBytes(sharedBanner)}};
    EXPECT_EQ(contents(), expected);  // and no auth.txt of ours
}

TEST_F(LauncherStart, SecondStartRunsTheProgramInTheFolderAndChangesNoFile) {
    startHere(places());
    // Between the starts the user puts credentials there, their own banner and a file of theirs.
    writeBytes(folder / "auth.txt", "key\nsecret\ntoken\ntoken secret\n");
    writeBytes(folder / "logo.jpg", "the user's own banner");
    writeBytes(folder / "news.csv", "a record\n");
    const std::map<std::string, std::string> before = contents();

    const test::ChildResult ran = startAsInstalled();
    ASSERT_TRUE(ran.finished);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, folder.string() + "\n1\n");  // in the folder, with no arguments
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(contents(), before);
}

// Qt's options given to the launcher reach the program, as given.
TEST_F(LauncherStart, PassesQtsOptionsOnToTheProgram) {
    fs::create_directories(folder);
    writeBytes(folder / "auth.txt", "key\nsecret\ntoken\ntoken secret\n");

    const test::ChildResult ran = startAsInstalled({"-style", "Fusion", "--session", "x_1"});
    ASSERT_TRUE(ran.finished);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, folder.string() + "\n5\n-style\nFusion\n--session\nx_1\n");
}

TEST_F(LauncherStart, ABannerTheUserRemovedIsPutBackBeforeTheProgramRuns) {
    fs::create_directories(folder);
    writeBytes(folder / "auth.txt", "key\nsecret\ntoken\ntoken secret\n");

    const test::ChildResult ran = startAsInstalled();
    ASSERT_TRUE(ran.finished);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, folder.string() + "\n1\n");
    const std::map<std::string, std::string> expected{
        {"auth.txt", "key\nsecret\ntoken\ntoken secret\n"}, {"logo.jpg", readBytes(sharedBanner)}};
    EXPECT_EQ(contents(), expected);
}

struct UsersBanner {
    const char* name;
    std::function<void(const fs::path& banner)> make;
};

void PrintTo(const UsersBanner& b, std::ostream* os) {
    *os << b.name;
}

class LauncherStartKeepsBanner : public LauncherStart,
                                 public testing::WithParamInterface<UsersBanner> {};

// Whatever the user keeps as logo.jpg stays as it is, even where the program cannot use it.
TEST_P(LauncherStartKeepsBanner, WithoutAuthTxt) {
    fs::create_directories(folder);
    GetParam().make(folder / "logo.jpg");
    const std::map<std::string, std::string> before = contents();

    expectToldWhereAuthTxtGoes(startHere(places()));
    EXPECT_EQ(contents(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherStartKeepsBanner,
    testing::Values(UsersBanner{"File",
                                [](const fs::path& b) { writeBytes(b, "not even a picture"); }},
                    UsersBanner{"LinkToAPicture",
                                [](const fs::path& b) { fs::create_symlink(sharedBanner, b); }},
                    UsersBanner{"DanglingLink",
                                [](const fs::path& b) {
                                    fs::create_symlink(b.parent_path() / "gone.jpg", b);
                                }}),
    [](const testing::TestParamInfo<UsersBanner>& row) { return std::string(row.param.name); });

struct Broken {
    const char* name;
    // Breaks one thing in the home or the places and returns the places to start with.
    std::function<launcher::Places(const launcher::Places& good)> arrange;
    const char* named;  // what the report must name
};

void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

class LauncherStartFails : public LauncherStart, public testing::WithParamInterface<Broken> {};

// A start that can go no further tells the user why, in a box and on standard error, and ends
// with status 1.
TEST_P(LauncherStartFails, TellsWhy) {
    const Told told = startHere(GetParam().arrange(places()));
    EXPECT_EQ(told.status, 1);
    const std::string text = boxText(told, QMessageBox::Critical);
    EXPECT_THAT(text, testing::StartsWith("Pelloran cannot start: "));
    EXPECT_THAT(text, HasSubstr(GetParam().named));
    EXPECT_THAT(told.err, HasSubstr(text + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherStartFails,
    testing::Values(Broken{"FolderIsAFile",
                           [](const launcher::Places& good) {
                               fs::create_directories(good.folder.parent_path());
                               writeBytes(good.folder, "a file where the folder belongs");
                               return good;
                           },
                           "cannot make the folder"},
                    Broken{"NoSharedBanner",
                           [](const launcher::Places& good) {
                               launcher::Places p = good;
                               p.banner = good.folder.parent_path() / "missing.jpg";
                               return p;
                           },
                           "cannot copy the banner picture"},
                    Broken{"NoProgram",
                           [](const launcher::Places& good) {
                               fs::create_directories(good.folder);
                               writeBytes(good.folder / "auth.txt",
                                          "key\nsecret\ntoken\ntoken secret\n");
                               launcher::Places p = good;
                               p.program = good.folder.parent_path() / "no-such-program";
                               return p;
                           },
                           "cannot run"}),
    [](const testing::TestParamInfo<Broken>& row) { return std::string(row.param.name); });

std::string onALineOfItsOwn(const std::string& text) {
    std::ostringstream line;
    line << '\n' << text << '\n';
    return line.str();
}

struct StartUpFailure {
    const char* name;
    // Puts a wrong auth.txt or logo.jpg into the prepared folder (the other file is good).
    std::function<void(const fs::path& folder)> arrange;
    const char* file;  // the file the report and the hint name
};

void PrintTo(const StartUpFailure& f, std::ostream* os) {
    *os << f.name;
}

class LauncherStartUpFailure : public LauncherStart,
                               public testing::WithParamInterface<StartUpFailure> {};

// The real program stops at start-up: its report, which it wrote on standard error, reaches the
// launcher's standard error and a warning box, with what to do about the file it names.
TEST_P(LauncherStartUpFailure, ShowsTheReportInAWarningBox) {
    fs::create_directories(folder);
    fs::copy_file(sharedBanner, folder / "logo.jpg");
    writeBytes(folder / "auth.txt", goodAuth);
    GetParam().arrange(folder);

    const Told told = startHere({folder, sharedBanner, realProgram});
    EXPECT_EQ(told.status, 1);
    // The report as the program wrote it, copied on whole.
    const std::size_t at = told.err.find("Pelloran failure: ");
    ASSERT_NE(at, std::string::npos) << told.err;
    const std::string report = told.err.substr(at, told.err.find('\n', at) - at);
    EXPECT_THAT(report, HasSubstr(GetParam().file));

    const std::string text = boxText(told, QMessageBox::Warning);
    EXPECT_THAT(text, HasSubstr(onALineOfItsOwn(report)));
    EXPECT_THAT(text, HasSubstr(onALineOfItsOwn((folder / GetParam().file).string())));
    EXPECT_THAT(text, HasSubstr("start Pelloran again"));
    for (const char* secret : {"ck-secret", "cs-secret", "at-secret", "as-secret"}) {
        EXPECT_THAT(text, testing::Not(HasSubstr(secret)));
    }
    // Its window carries the class that the desktop entry names.
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("pelloran"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("pelloran"));
}

std::function<void(const fs::path&)> credentials(std::string bytes) {
    return [bytes](const fs::path& folder) { writeBytes(folder / "auth.txt", bytes); };
}

std::function<void(const fs::path&)> banner(const char* fixture) {
    return [fixture](const fs::path& folder) {
        fs::copy_file(testData / fixture, folder / "logo.jpg",
                      fs::copy_options::overwrite_existing);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherStartUpFailure,
    testing::Values(
        StartUpFailure{"ThreeLines", credentials("ck-secret-1\ncs-secret-2\nat-secret-3\n"),
                       "auth.txt"},
        StartUpFailure{"EmptyCredentials", credentials(""), "auth.txt"},
        StartUpFailure{"BinaryCredentials", credentials("\x89PNG\r\n\x1a\n\xff\xd8\xff\xe0"),
                       "auth.txt"},
        StartUpFailure{"NotUtf8",
                       credentials("ck-secret-1\xff\ncs-secret-2\nat-secret-3\nas-secret-4\n"),
                       "auth.txt"},
        StartUpFailure{
            "NulInCredentials",
            credentials(std::string("ck-secret-1\ncs-secret-2\0\nat-secret-3\nas-secret-4\n", 49)),
            "auth.txt"},
        StartUpFailure{"CredentialsAreADirectory",
                       [](const fs::path& folder) {
                           fs::remove(folder / "auth.txt");
                           fs::create_directory(folder / "auth.txt");
                       },
                       "auth.txt"},
        StartUpFailure{"BannerNotAPicture", banner("banner_not_a_picture.jpg"), "logo.jpg"},
        StartUpFailure{"EmptyBanner", banner("banner_empty.jpg"), "logo.jpg"},
        StartUpFailure{"PngUnderTheBannersName", banner("banner_png_named_jpg.jpg"), "logo.jpg"},
        StartUpFailure{"BannerTooBig", banner("banner_30000x30000.jpg"), "logo.jpg"},
        StartUpFailure{"ProgressiveBannerClaimingTooMuch",
                       banner("banner_progressive_claims_10950x10950.jpg"), "logo.jpg"},
        StartUpFailure{"BannerIsADirectory",
                       [](const fs::path& folder) {
                           fs::remove(folder / "logo.jpg");
                           fs::create_directory(folder / "logo.jpg");
                       },
                       "logo.jpg"},
        StartUpFailure{"BannerLinkDangles",
                       [](const fs::path& folder) {
                           fs::remove(folder / "logo.jpg");
                           fs::create_symlink(folder / "gone.jpg", folder / "logo.jpg");
                       },
                       "logo.jpg"}),
    [](const testing::TestParamInfo<StartUpFailure>& row) { return std::string(row.param.name); });

// A program whose window came up ends with 0: what it wrote on standard error goes on, and no
// box follows.
TEST_F(LauncherStart, AProgramThatStartedEndsWithoutABox) {
    fs::create_directories(folder);
    fs::copy_file(testData / "banner_truncated.jpg", folder / "logo.jpg");
    writeBytes(folder / "auth.txt", goodAuth);

    const Told told = startHere({folder, sharedBanner, exitProbe});
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_THAT(told.err,
                HasSubstr("Pelloran warning: the banner picture \"logo.jpg\" is cut short"));
    EXPECT_FALSE(told.box.has_value());
}

struct Ending {
    const char* name;
    const char* end;  // PELLORAN_STUB_END
    int errLines;     // PELLORAN_STUB_ERR_LINES
    int status;       // what the launcher returns: the program's (128 + its signal)
    const char* inWords;
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class LauncherUnexpectedEnd : public LauncherStart, public testing::WithParamInterface<Ending> {};

// A program that ends other than by its window being closed (0) or a start-up failure (1) is
// said to have stopped, how, with the last lines it wrote and where to report it.
TEST_P(LauncherUnexpectedEnd, ShowsHowItEndedAndItsLastLines) {
    const Ending& e = GetParam();
    fs::create_directories(folder);
    writeBytes(folder / "auth.txt", goodAuth);
    const ScopedVariable end("PELLORAN_STUB_END", e.end);
    const ScopedVariable lines("PELLORAN_STUB_ERR_LINES", std::to_string(e.errLines));

    const Told told = startHere(places());
    EXPECT_EQ(told.status, e.status);
    const std::string text = boxText(told, QMessageBox::Critical);
    const std::string stopped = std::string("Pelloran stopped unexpectedly (") + e.inWords + ")";
    EXPECT_THAT(text, testing::StartsWith(stopped + ".\n"));
    // The last lines, in order, and none before them.
    std::string last;
    for (int i = e.errLines - launcher::kShownErrorLines + 1; i <= e.errLines; ++i) {
        last += "\nstub line " + std::to_string(i);
    }
    EXPECT_THAT(text, HasSubstr(last + "\n\n"));
    EXPECT_THAT(
        text, testing::Not(HasSubstr(
                  "stub line " + std::to_string(e.errLines - launcher::kShownErrorLines) + "\n")));
    EXPECT_THAT(text, HasSubstr("the project's issue tracker"));
    // All it wrote went on to standard error, and one line of the launcher's after it.
    EXPECT_THAT(told.err, testing::StartsWith("stub line 1\n"));
    EXPECT_THAT(told.err, HasSubstr("\nstub line " + std::to_string(e.errLines) +
                                    "\npelloran-launcher: " + stopped + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherUnexpectedEnd,
    testing::Values(Ending{"KilledBySigkill", "KILL", 40, 128 + 9, "signal 9: killed"},
                    Ending{"KilledBySigsegv", "SEGV", 40, 128 + 11,
                           "signal 11: segmentation fault"},
                    Ending{"ExitStatus3", "3", 40, 3, "exit status 3"},
                    // More than the launcher keeps: what it keeps is the end.
                    Ending{"ExitStatus3AfterMuchOnStandardError", "3", 20'000, 3, "exit status 3"}),
    [](const testing::TestParamInfo<Ending>& row) { return std::string(row.param.name); });

TEST_F(LauncherStart, AProgramThatWroteNothingIsSaidToHaveWrittenNothing) {
    fs::create_directories(folder);
    writeBytes(folder / "auth.txt", goodAuth);
    const ScopedVariable end("PELLORAN_STUB_END", "KILL");

    const Told told = startHere(places());
    EXPECT_EQ(told.status, 128 + 9);
    EXPECT_THAT(boxText(told, QMessageBox::Critical),
                HasSubstr("\n\nIt wrote nothing on standard error.\n\n"));
}

struct LauncherCommandLine {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* out;  // what standard output starts with ("" for nothing at all)
    const char* err;  // what standard error holds
};

void PrintTo(const LauncherCommandLine& c, std::ostream* os) {
    *os << c.name;
}

class LauncherCommandLines : public LauncherStart,
                             public testing::WithParamInterface<LauncherCommandLine> {};

// The installed launcher answers as the program does, with no display, before it makes the
// folder or runs anything.
TEST_P(LauncherCommandLines, AnswersOrRefusesBeforeAnythingElse) {
    const LauncherCommandLine& c = GetParam();
    std::vector<std::string> environment = noDisplay;
    environment.insert(environment.end(), {"HOME=" + home.string(), "XDG_CONFIG_HOME"});
    const test::ChildResult r = test::runChild(installedLauncher, startDir,
                                               std::chrono::seconds(60), c.arguments, environment);
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_THAT(r.out, testing::StartsWith(c.out));
    if (std::string(c.out).empty()) {
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(home / "Documents"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherCommandLines,
    testing::Values(
        LauncherCommandLine{"Help",
                            {"--help"},
                            0,
                            "Usage: pelloran-launcher [--help | --version] [Qt's options]\n\n",
                            ""},
        LauncherCommandLine{"Version",
                            {"-platform", "offscreen", "--version"},
                            0,
                            "pelloran-launcher " PELLORAN_VERSION "\n",
                            ""},
        LauncherCommandLine{"UnknownOption",
                            {"-style", "Fusion", "--frobnicate"},
                            2,
                            "",
                            "pelloran-launcher: unexpected argument \"--frobnicate\"; "
                            "pelloran-launcher takes no options but --help, --version and Qt's "
                            "own\n"}),
    [](const testing::TestParamInfo<LauncherCommandLine>& row) {
        return std::string(row.param.name);
    });

const char* const noDisplayLine = "pelloran-launcher: there is no display to show Pelloran's ";

// With a box to show and no display to show it on, the launcher says so in one line and ends
// with status 1, instead of Qt's abort: at the first start, before any program ran...
TEST_F(LauncherStart, WithNoDisplayItSaysSoInOneLine) {
    const test::ChildResult r = startAsInstalled({}, noDisplay);
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, testing::StartsWith(noDisplayLine));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_THAT(r.err, testing::EndsWith("\n"));
}

// ... and after a program that ended unexpectedly, whose own lines went on before it.
TEST_F(LauncherStart, WithNoDisplayAnUnexpectedEndIsOneLineAfterTheProgramsOwn) {
    fs::create_directories(folder);
    writeBytes(folder / "auth.txt", goodAuth);
    const test::ChildResult r =
        startAsInstalled({}, {"QT_QPA_PLATFORM=xcb", "DISPLAY", "WAYLAND_DISPLAY",
                              "PELLORAN_STUB_END=3", "PELLORAN_STUB_ERR_LINES=2"});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.signalled) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, testing::StartsWith("stub line 1\nstub line 2\n"));
    EXPECT_THAT(r.err.substr(std::string("stub line 1\nstub line 2\n").size()),
                testing::StartsWith(noDisplayLine));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
}

}  // namespace
}  // namespace pelloran
