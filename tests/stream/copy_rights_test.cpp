// SPDX-License-Identifier: Apache-2.0
// The text copy as an ordinary user makes it, over files and folders that user may or may not
// write: it does what an open for writing would allow, and keeps what the file it replaces had.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "stream/text_copy.h"
#include "tests/stream/files.h"
#include "tests/support/ordinary_user.h"

namespace pelloran {
namespace {

using test::readBytes;
using test::writeBytes;

const std::string oneRecord =
    "Twitter Username: al\nTweet: Hi there\"\nLink: https://twitter.com/al/status/42\n"
    "Sentiment: Postive\n\n\n";
const std::string earlierCopy = "an earlier copy\n";

// What the child reports back: how the copy ended, or why the child could not be that user.
struct Outcome {
    bool asUser = false;  // false: the child could not drop root's rights (then `failure` says why)
    std::optional<std::string> failure;  // nullopt: the copy was made
};

// Makes the text copy in a child process of its own, as the ordinary user (root's rights would
// let it write anything).
Outcome copyAsOrdinaryUser(const std::string& record, const std::string& copy) {
    const test::AsOrdinaryUser run = test::runAsOrdinaryUser([&] {
        try {
            makeTextCopy(record, copy);
            return std::string("C");
        } catch (const std::exception& e) {
            return std::string("F") + e.what();
        }
    });
    if (!run.asUser) {
        return {false, run.said};
    }
    return {true, run.said == "C" ? std::nullopt : std::optional(run.said.substr(1))};
}

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct stat statusOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// A folder of the ordinary user's, holding the record file and an earlier text copy.
struct RightsCase {
    const char* name;
    std::string copyName = "out.txt";
    mode_t copyMode = 0644;
    mode_t folderMode = 0755;
    const char* secondLink = nullptr;  // another name of the earlier copy
    const char* failure = nullptr;     // nullptr: the copy is made
};

void PrintTo(const RightsCase& row, std::ostream* os) {
    *os << row.name;
}

class CopyRights : public testing::TestWithParam<RightsCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const test::OrdinaryUser user = test::ordinaryUser();
        ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
        std::filesystem::create_directory(folder_);
        ASSERT_EQ(::chown(folder_.c_str(), user.uid, user.gid), 0) << std::strerror(errno);
    }
    void TearDown() override { ::chmod(folder_.c_str(), 0755); }

    // Writes `bytes` into the folder, owned by the ordinary user.
    void place(const std::string& path, const std::string& bytes, mode_t mode) const {
        writeBytes(path, bytes);
        const test::OrdinaryUser user = test::ordinaryUser();
        ASSERT_EQ(::chown(path.c_str(), user.uid, user.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    QTemporaryDir dir_;
    const std::string folder_ = dir_.filePath("user").toStdString();
};

TEST_P(CopyRights, DoesWhatAnOpenForWritingAllowsAndKeepsTheFile) {
    const RightsCase& c = GetParam();
    const std::string csv = folder_ + "/out.csv";
    const std::string txt = folder_ + "/" + c.copyName;
    place(csv, oneRecord, 0644);
    place(txt, earlierCopy, c.copyMode);
    if (c.secondLink != nullptr) {
        ASSERT_EQ(::link(txt.c_str(), (folder_ + "/" + c.secondLink).c_str()), 0);
    }
    std::set<std::string> names{"out.csv", c.copyName};
    if (c.secondLink != nullptr) {
        names.insert(c.secondLink);
    }
    const struct stat before = statusOf(txt);
    ASSERT_EQ(::chmod(folder_.c_str(), c.folderMode), 0);

    const Outcome outcome = copyAsOrdinaryUser(csv, txt);
    if (!outcome.asUser) {
        GTEST_SKIP() << *outcome.failure;
    }

    if (c.failure != nullptr) {
        ASSERT_TRUE(outcome.failure) << "no failure";
        EXPECT_NE(outcome.failure->find(c.failure), std::string::npos) << *outcome.failure;
        EXPECT_EQ(readBytes(txt), earlierCopy);
    } else {
        EXPECT_EQ(outcome.failure, std::nullopt);
        EXPECT_EQ(readBytes(txt), oneRecord);
    }
    const struct stat after = statusOf(txt);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (c.secondLink != nullptr) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(readBytes(folder_ + "/" + c.secondLink), readBytes(txt));
    }
    EXPECT_EQ(namesIn(folder_), names);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CopyRights,
    testing::Values(
        RightsCase{"WritableCopy"},
        // A protected export: refused as the open for writing refuses it, and left byte for byte.
        RightsCase{.name = "ReadOnlyCopyIsRefused",
                   .copyMode = 0444,
                   .failure = "cannot create the text copy"},
        RightsCase{.name = "ReadOnlyCopySaysPermissionDenied",
                   .copyMode = 0444,
                   .failure = "Permission denied"},
        // Nothing can be written beside it: it is written into.
        RightsCase{.name = "WritableCopyInAReadOnlyFolder", .folderMode = 0555},
        RightsCase{.name = "ReadOnlyCopyInAReadOnlyFolder",
                   .copyMode = 0444,
                   .folderMode = 0555,
                   .failure = "Permission denied"},
        // The name written beside it must not be longer than the system allows.
        RightsCase{.name = "NameOf250Bytes", .copyName = std::string(246, 'n') + ".txt"},
        RightsCase{.name = "NameOf250BytesOfTwoByteCharacters",
                   .copyName =
                       [] {
                           std::string name;
                           while (name.size() < 246) {
                               name += "\xC3\xA9";
                           }
                           return name + ".txt";
                       }()},
        // Both names show the new copy.
        RightsCase{.name = "HardLinkedCopy", .secondLink = "other.txt"},
        RightsCase{.name = "HardLinkedCopyInAReadOnlyFolder",
                   .folderMode = 0555,
                   .secondLink = "other.txt"},
        RightsCase{.name = "GroupWritableCopyKeepsItsMode", .copyMode = 0664}),
    [](const testing::TestParamInfo<RightsCase>& row) { return std::string(row.param.name); });

// Root may write a file of another user's; the copy keeps that file's owner (a file renamed over
// it would be root's).
TEST(CopyRightsOfRoot, CopyOfAnotherUserKeepsItsOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to write a file of another user's";
    }
    QTemporaryDir dir;
    const std::string csv = dir.filePath("out.csv").toStdString();
    const std::string txt = dir.filePath("out.txt").toStdString();
    writeBytes(csv, oneRecord);
    writeBytes(txt, earlierCopy);
    const test::OrdinaryUser user = test::ordinaryUser();
    ASSERT_EQ(::chown(txt.c_str(), user.uid, user.gid), 0);

    makeTextCopy(csv, txt);

    EXPECT_EQ(readBytes(txt), oneRecord);
    EXPECT_EQ(statusOf(txt).st_uid, user.uid);
    EXPECT_EQ(statusOf(txt).st_gid, user.gid);
    EXPECT_EQ(namesIn(dir.path().toStdString()), (std::set<std::string>{"out.csv", "out.txt"}));
}

}  // namespace
}  // namespace pelloran
