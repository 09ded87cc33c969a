// SPDX-License-Identifier: Apache-2.0
#include "stream/text_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "stream/record_file.h"
#include "tests/stream/files.h"
#include "tests/support/file_size_limit.h"
#include "textio/background_close.h"
#include "textio/file_replacement.h"
#include "textio/unique_fd.h"

namespace pelloran {
namespace {

using test::readBytes;
using test::writeBytes;

// Where two texts of a few megabytes part, rather than both of them whole.
testing::AssertionResult sameBytes(const std::optional<std::string>& got,
                                   const std::optional<std::string>& expected) {
    if (got == expected) {
        return testing::AssertionSuccess();
    }
    if (!got || !expected) {
        return testing::AssertionFailure() << (got ? "a file where none was expected" : "no file");
    }
    const auto [g, e] = std::ranges::mismatch(*got, *expected);
    const auto at = static_cast<std::size_t>(g - got->begin());
    return testing::AssertionFailure()
           << "sizes " << got->size() << " and " << expected->size() << ", first difference at "
           << at << ": \"" << got->substr(at, 20) << "\" where \"" << expected->substr(at, 20)
           << "\" was expected";
}

// The names a folder holds: a copy leaves nothing of its own beside the files.
std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct CopyCase {
    const char* name;
    std::optional<std::string> recordFile;    // nullopt: there is none
    std::optional<std::string> expectedCopy;  // nullopt: the copy fails
    const char* failure = "";                 // part of the failure's description
};

void PrintTo(const CopyCase& row, std::ostream* os) {
    *os << row.name;
}

class CopyFolder : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

class TextCopy : public CopyFolder, public testing::WithParamInterface<CopyCase> {};

const std::string earlierCopy = "an earlier copy\n";

TEST_P(TextCopy, CopiesEveryLineOrLeavesTheCopyAlone) {
    const CopyCase& c = GetParam();
    if (c.recordFile) {
        writeBytes(path("out.csv"), *c.recordFile);
    }
    writeBytes(path("out.txt"), earlierCopy);

    if (c.expectedCopy) {
        makeTextCopy(path("out.csv"), path("out.txt"));
        EXPECT_TRUE(sameBytes(readBytes(path("out.txt")), *c.expectedCopy));
    } else {
        try {
            makeTextCopy(path("out.csv"), path("out.txt"));
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
        }
        EXPECT_EQ(readBytes(path("out.txt")), earlierCopy);
    }
    EXPECT_TRUE(sameBytes(readBytes(path("out.csv")), c.recordFile));  // never changed
    const std::set<std::string> names = c.recordFile ? std::set<std::string>{"out.csv", "out.txt"}
                                                     : std::set<std::string>{"out.txt"};
    EXPECT_EQ(namesIn(dir_.path().toStdString()), names);
}

const std::string oneRecord =
    "Twitter Username: al\nTweet: Hi there\"\nLink: https://twitter.com/al/status/42\n"
    "Sentiment: Postive\n\n\n";

// Line ends across the copy's read pieces: a CR LF split between two pieces is one.
std::string across(const std::string& lineEnd) {
    return std::string(kTextCopyPiece - 1, 'a') + lineEnd + "b\n";
}

// Records over several pieces, their lines ending in `lineEnd`.
std::string manyRecords(const std::string& lineEnd = "\n") {
    std::string record;
    for (const char ch : oneRecord) {
        record += ch == '\n' ? lineEnd : std::string(1, ch);
    }
    std::string many;
    for (std::size_t n = 3 * kTextCopyPiece / oneRecord.size() + 1; n > 0; --n) {
        many += record;
    }
    return many;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextCopy,
    testing::Values(
        CopyCase{"AsciiRecordsStayTheSame", oneRecord + oneRecord, oneRecord + oneRecord},
        CopyCase{"LineEndsBecomeLf", "a\r\nb\rc\nd\r\r\ne\n\r", "a\nb\nc\nd\n\ne\n\n"},
        CopyCase{"LastLineGetsItsLineEnd", "a\nlast", "a\nlast\n"},
        // No record reached it (its device was full, say): the earlier copy is worth more.
        CopyCase{"EmptyRecordFileLeavesTheCopy", "", std::nullopt, "holds no record"},
        CopyCase{"Utf8StaysWhole",
                 "\xEF\xBB\xBF"
                 "caf\xC3\xA9 \xF0\x9F\x98\x85\r\nnext\n",
                 "\xEF\xBB\xBF"
                 "caf\xC3\xA9 \xF0\x9F\x98\x85\nnext\n"},
        CopyCase{"CrLfSplitBetweenPieces", across("\r\n"),
                 std::string(kTextCopyPiece - 1, 'a') + "\nb\n"},
        CopyCase{"CrAtPieceEnd", across("\r"), std::string(kTextCopyPiece - 1, 'a') + "\nb\n"},
        CopyCase{"LfAtPieceEnd", std::string(kTextCopyPiece - 1, 'a') + "\nb\r\n",
                 std::string(kTextCopyPiece - 1, 'a') + "\nb\n"},
        CopyCase{"NotUtf8InALaterPiece", std::string(kTextCopyPiece - 2, 'a') + "\r\n\r\nbad\xFF\n",
                 std::nullopt, "line 3"},
        CopyCase{"ManyPieces", manyRecords(), manyRecords()},
        CopyCase{"ManyPiecesOfCrLf", manyRecords("\r\n"), manyRecords()},
        // Found after the system has copied much of the file: the copy is written afresh.
        CopyCase{"CrInALaterPiece", manyRecords() + "last\r\n", manyRecords() + "last\n"},
        CopyCase{"NotUtf8NamesTheLine",
                 "one\r\ntwo\rthr\xE9"
                 "e\nfour\n",
                 std::nullopt, "line 3"},
        CopyCase{"EndsInsideACharacter", "one\n\xE2\x82", std::nullopt, "line 2"},
        CopyCase{"NoRecordFile", std::nullopt, std::nullopt, "out.csv"},
        // A killed run's record cut short, which the next record would cut off: only whole
        // records reach the copy, and one that lacks only line ends, which the next record would
        // complete. An end that is not a record is copied as it is.
        CopyCase{"RecordCutShortIsLeftOut",
                 oneRecord + oneRecord + "Twitter Username: bo\nTweet: caf\xC3",
                 oneRecord + oneRecord},
        CopyCase{"RecordLackingItsLineEndsIsCopied",
                 oneRecord + oneRecord.substr(0, oneRecord.size() - 3),
                 oneRecord + oneRecord.substr(0, oneRecord.size() - 3) + "\n"},
        CopyCase{"EndThatIsNoRecordIsCopied", oneRecord + "notes: caf\xC3\xA9",
                 oneRecord + "notes: caf\xC3\xA9\n"}),
    [](const testing::TestParamInfo<CopyCase>& row) { return std::string(row.param.name); });

// The system's copy stops short, as some network and FUSE file systems' does, or the record file
// is cut short under it: the copy is finished by hand, or fails with a message and leaves the
// earlier copy.
enum class Played {
    ZeroAfter64Bytes,           // says 0 (the end) once it has copied 64 bytes
    SevenBytesAtATime,          // copies at most 7 bytes a call
    RefusedAfter64Bytes,        // cannot copy between the files once it has copied 64 bytes
    RecordFileCutAfter64Bytes,  // the record file is cut to 1000 bytes, then says 0
};

struct ShortCopyCase {
    const char* name;
    std::string recordFile;
    Played played;
    std::optional<std::string> expectedCopy;  // nullopt: the copy fails
    const char* failure = "";                 // part of the failure's description
};

void PrintTo(const ShortCopyCase& row, std::ostream* os) {
    *os << row.name;
}

class ShortSystemCopy : public CopyFolder, public testing::WithParamInterface<ShortCopyCase> {};

// copy_file_range as `played` has it; `calls` counts the calls.
textio::CopyRange playedCopy(Played played, const std::string& record, std::atomic<int>& calls) {
    auto copied = std::make_shared<std::size_t>(0);
    return [played, record, copied, &calls](int from, off_t* offset, int to,
                                            std::size_t length) -> ssize_t {
        ++calls;
        if (played == Played::SevenBytesAtATime) {
            length = std::min<std::size_t>(length, 7);
        } else if (*copied >= 64) {
            if (played == Played::RefusedAfter64Bytes) {
                errno = EXDEV;
                return -1;
            }
            if (played == Played::RecordFileCutAfter64Bytes) {
                EXPECT_EQ(::truncate(record.c_str(), 1000), 0);
            }
            return 0;
        } else {
            length = std::min(length, 64 - *copied);
        }
        const ssize_t n = textio::systemCopyRange(from, offset, to, length);
        *copied += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        return n;
    };
}

TEST_P(ShortSystemCopy, IsFinishedByHandOrFailsKeepingTheEarlierCopy) {
    const ShortCopyCase& c = GetParam();
    writeBytes(path("out.csv"), c.recordFile);
    writeBytes(path("out.txt"), earlierCopy);
    std::atomic<int> calls{0};
    const textio::CopyRange copyRange = playedCopy(c.played, path("out.csv"), calls);

    if (c.expectedCopy) {
        makeTextCopy(path("out.csv"), path("out.txt"), copyRange);
        EXPECT_TRUE(sameBytes(readBytes(path("out.txt")), *c.expectedCopy));
    } else {
        try {
            makeTextCopy(path("out.csv"), path("out.txt"), copyRange);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
        }
        EXPECT_EQ(readBytes(path("out.txt")), earlierCopy);
    }
    EXPECT_GT(calls.load(), 0);  // the system was asked to copy
    EXPECT_EQ(namesIn(dir_.path().toStdString()), (std::set<std::string>{"out.csv", "out.txt"}));
}

// Five records: 30 lines.
std::string fiveRecords() {
    std::string records;
    for (int i = 0; i < 5; ++i) {
        records += oneRecord;
    }
    return records;
}

INSTANTIATE_TEST_SUITE_P(
    Plays, ShortSystemCopy,
    testing::Values(
        ShortCopyCase{"ZeroAfter64Bytes", fiveRecords(), Played::ZeroAfter64Bytes, fiveRecords()},
        ShortCopyCase{"ZeroAfter64BytesOfManyPieces", manyRecords(), Played::ZeroAfter64Bytes,
                      manyRecords()},
        // Found after the system has copied part: the copy is written afresh, its plain pieces
        // copied by the system as far as it will.
        ShortCopyCase{"ZeroAfter64BytesThenACr", manyRecords() + "last\r\n",
                      Played::ZeroAfter64Bytes, manyRecords() + "last\n"},
        ShortCopyCase{"SevenBytesAtATime", fiveRecords(), Played::SevenBytesAtATime, fiveRecords()},
        ShortCopyCase{"RefusedAfter64Bytes", manyRecords(), Played::RefusedAfter64Bytes,
                      manyRecords()},
        ShortCopyCase{"RecordFileCutShortMeanwhile", manyRecords(),
                      Played::RecordFileCutAfter64Bytes, std::nullopt,
                      "was cut short while it was copied"}),
    [](const testing::TestParamInfo<ShortCopyCase>& row) { return std::string(row.param.name); });

TEST(TextCopyFile, CopyThatCannotBeCreatedWritesNothing) {
    QTemporaryDir dir;
    const std::string csv = dir.filePath("out.csv").toStdString();
    writeBytes(csv, oneRecord);
    std::filesystem::create_directory(dir.filePath("out.txt").toStdString());
    EXPECT_THROW(makeTextCopy(csv, dir.filePath("out.txt").toStdString()), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(dir.filePath("out.txt").toStdString()));
}

// A device cannot be replaced; it is written into, and its failure is the copy's.
TEST(TextCopyFile, CopyThatCannotBeWrittenFails) {
    QTemporaryDir dir;
    const std::string csv = dir.filePath("out.csv").toStdString();
    writeBytes(csv, oneRecord);
    EXPECT_THROW(makeTextCopy(csv, "/dev/full"), std::system_error);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A link to the copy keeps pointing where it did, and the new copy keeps the earlier one's
// permissions.
TEST(TextCopyFile, ReplacesWhatALinkNamesWithItsPermissions) {
    QTemporaryDir dir;
    const std::string csv = dir.filePath("out.csv").toStdString();
    const std::string real = dir.filePath("kept.txt").toStdString();
    const std::string link = dir.filePath("out.txt").toStdString();
    writeBytes(csv, oneRecord);
    writeBytes(real, earlierCopy);
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, link);

    makeTextCopy(csv, link);

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real), oneRecord);
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path().toStdString()),
              (std::set<std::string>{"kept.txt", "out.csv", "out.txt"}));
}

// The earlier copy, renamed over, is freed once the closing thread is done: nothing of it stays
// open, taking up the disk, until the program ends.
TEST(TextCopyFile, EarlierCopyReplacedIsFreed) {
    QTemporaryDir dir;
    const std::string base = std::filesystem::canonical(dir.path().toStdString()).string();
    const std::string csv = base + "/out.csv";
    const std::string txt = base + "/out.txt";
    writeBytes(csv, oneRecord);
    writeBytes(txt, earlierCopy);

    makeTextCopy(csv, txt);
    textio::waitForBackgroundCloses();

    EXPECT_EQ(readBytes(txt), oneRecord);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        EXPECT_FALSE(!ec && target.rfind(base, 0) == 0) << "still open: " << target;
    }
}

// A write refused part-way (here by the file size limit) leaves the earlier copy and nothing
// beside it.
TEST(TextCopyFile, CopyCutShortLeavesTheEarlierCopy) {
    QTemporaryDir dir;
    const std::string csv = dir.filePath("out.csv").toStdString();
    const std::string txt = dir.filePath("out.txt").toStdString();
    writeBytes(csv, manyRecords());
    writeBytes(txt, earlierCopy);
    bool failed = false;
    {
        const test::ScopedFileSizeLimit limit(kTextCopyPiece + 100);
        try {
            makeTextCopy(csv, txt);
        } catch (const std::system_error& e) {
            failed = e.code() == std::errc::file_too_large;
        }
    }

    EXPECT_TRUE(failed);
    EXPECT_EQ(readBytes(txt), earlierCopy);
    EXPECT_EQ(namesIn(dir.path().toStdString()), (std::set<std::string>{"out.csv", "out.txt"}));
}

// A tmpfs of `bytes` over `dir`, in a mount namespace of this process's own (made once), so that
// nothing outside the test sees it: root mounts it as it is, anyone else in a user namespace.
// Returns why not when neither is allowed here.
std::optional<std::string> mountSmallDevice(const std::string& dir, std::size_t bytes) {
    static const std::optional<std::string> ownNamespace = []() -> std::optional<std::string> {
        if (::unshare(CLONE_NEWNS) != 0) {
            const std::string uid = std::to_string(::geteuid());
            const std::string gid = std::to_string(::getegid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                return std::string("no mount namespace: ") + std::strerror(errno);
            }
            writeBytes("/proc/self/setgroups", "deny");
            writeBytes("/proc/self/uid_map", "0 " + uid + " 1");
            writeBytes("/proc/self/gid_map", "0 " + gid + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        }
        return std::nullopt;
    }();
    if (ownNamespace) {
        return ownNamespace;
    }
    const std::string size = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) {
        return std::string("no tmpfs: ") + std::strerror(errno);
    }
    return std::nullopt;
}

// A device of 256 KiB of its own, under the test's folder.
class FullDevice : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        std::filesystem::create_directory(device_);
        if (const auto why = mountSmallDevice(device_, 256 * 1024)) {
            GTEST_SKIP() << *why;
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            ::umount2(device_.c_str(), MNT_DETACH);
        }
    }

    // Takes the device's last free byte.
    void fill() const {
        const std::string filler = device_ + "/filler";
        const textio::UniqueFd fd(::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
        ASSERT_TRUE(fd);
        const std::string block(4096, 'x');
        for (std::size_t size = block.size(); size > 0; size /= 2) {
            while (::write(fd.get(), block.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
    }

    QTemporaryDir dir_;
    const std::string device_ = dir_.filePath("device").toStdString();
    bool mounted_ = false;
};

TEST_F(FullDevice, CopyThatFillsTheDeviceLeavesTheEarlierCopyByteForByte) {
    const std::string csv = dir_.filePath("out.csv").toStdString();
    const std::string txt = device_ + "/out.txt";
    writeBytes(csv, manyRecords());  // more than the device holds
    writeBytes(txt, earlierCopy);

    bool failed = false;
    try {
        makeTextCopy(csv, txt);
    } catch (const std::system_error& e) {
        failed = e.code() == std::errc::no_space_on_device;
    }

    EXPECT_TRUE(failed);
    EXPECT_EQ(readBytes(txt), earlierCopy);
    EXPECT_EQ(namesIn(device_), std::set<std::string>{"out.txt"});
}

// The handler's append fails on the full device and is taken back, leaving the record file
// empty: Stop's copy must not turn that into an empty text copy.
TEST_F(FullDevice, RecordFileOnAFullDeviceGivesNoEmptyCopy) {
    const std::string base = device_ + "/out";
    writeBytes(base + ".txt", earlierCopy);
    fill();
    {
        RecordFile file(base);
        EXPECT_THROW(file.append(oneRecord), std::system_error);
    }
    ASSERT_EQ(readBytes(base + ".csv"), "");

    try {
        makeTextCopy(RecordFile::pathFor(base), base + ".txt");
        ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("holds no record"), std::string::npos) << e.what();
    }
    EXPECT_EQ(readBytes(base + ".txt"), earlierCopy);
}

}  // namespace
}  // namespace pelloran
