// SPDX-License-Identifier: Apache-2.0
#include "report/record_follower.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "report/record_reader.h"
#include "report/record_tally.h"
#include "textio/page_buffer.h"
#include "textio/unique_fd.h"
#include "textio/utf8_checker.h"

namespace report {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadSize = std::size_t{1} << 20;
// The last bytes read, read again at each look: a file shortened and grown again past them
// between two looks shows itself by holding other bytes there.
constexpr std::size_t kFingerprint = 64;

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

// One reading of the file from its start, and then of what is added to it.
class RecordFollower::Reading {
  public:
    enum class Change { none, grown, startOver, gone };

    Reading(textio::UniqueFd fd, const struct stat& status)
        : fd_(std::move(fd))
        , device_(status.st_dev)
        , inode_(status.st_ino)
        , reader_([this](const StoredRecord& record) { tally_.add(record); }) {}

    // Reads to the file's end, calling `between` after each piece; returns whether anything was
    // read, or the failure's report.
    template <typename Between>
    std::optional<std::string> readToEnd(const std::string& path, bool& readSome,
                                         Between&& between) {
        readSome = false;
        for (;;) {
            const ssize_t n = ::read(fd_.get(), buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return failure("cannot read the record file", path, errno);
            }
            if (n == 0) {
                break;
            }
            const std::string_view piece(buffer_.data(), static_cast<std::size_t>(n));
            if (utf8_ && !checker_.feed(piece)) {
                utf8_ = false;
                firstNotUtf8_ = checker_.characterStart();
            }
            reader_.feed(piece);
            rememberLastBytes(piece);
            readSome = true;
            if (!between()) {
                return std::nullopt;
            }
        }
        if (readSome) {
            reader_.endOfData();
        }
        return std::nullopt;
    }

    Change look(const std::string& path) const {
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) {
            return Change::gone;
        }
        if (named.st_dev != device_ || named.st_ino != inode_) {
            return Change::startOver;
        }
        struct stat open {};
        if (::fstat(fd_.get(), &open) != 0 || static_cast<std::uint64_t>(open.st_size) < read()) {
            return Change::startOver;
        }
        char now[kFingerprint];
        const auto at = static_cast<off_t>(read() - last_.size());
        if (::pread(fd_.get(), now, last_.size(), at) != static_cast<ssize_t>(last_.size()) ||
            std::memcmp(now, last_.data(), last_.size()) != 0) {
            return Change::startOver;
        }
        return static_cast<std::uint64_t>(open.st_size) > read() ? Change::grown : Change::none;
    }

    std::uint64_t read() const { return reader_.bytesFed(); }

    std::uint64_t size() const {
        struct stat open {};
        return ::fstat(fd_.get(), &open) == 0
                   ? std::max<std::uint64_t>(static_cast<std::uint64_t>(open.st_size), read())
                   : read();
    }

    ReportSnapshot snapshot(ReadState state, std::uint64_t generation) const {
        ReportSnapshot s;
        tally_.fill(s);
        s.skippedLines = reader_.skippedLines();
        s.tornBytes = reader_.tornBytes();
        s.state = state;
        s.bytesRead = read();
        s.fileSize = size();
        s.generation = generation;
        // A character the end cuts short is no fault until more comes after it.
        s.utf8 = utf8_;
        s.firstNotUtf8 = firstNotUtf8_;
        return s;
    }

  private:
    void rememberLastBytes(std::string_view piece) {
        if (piece.size() >= kFingerprint) {
            last_.assign(piece.substr(piece.size() - kFingerprint));
            return;
        }
        last_.append(piece);
        if (last_.size() > kFingerprint) {
            last_.erase(0, last_.size() - kFingerprint);
        }
    }

    textio::UniqueFd fd_;
    dev_t device_;
    ino_t inode_;
    RecordTally tally_;
    RecordReader reader_;
    textio::Utf8Checker checker_;
    bool utf8_ = true;
    std::uint64_t firstNotUtf8_ = 0;
    std::string last_;
    textio::PageBuffer buffer_{kReadSize};
};

RecordFollower::RecordFollower(std::string path, FollowListener& listener, FollowTiming timing)
    : path_(std::move(path))
    , listener_(listener)
    , timing_(timing)
    , thread_([this](const std::stop_token& stop) { run(stop); }) {}

RecordFollower::~RecordFollower() {
    thread_.request_stop();
    thread_.join();
}

bool RecordFollower::pause(const std::stop_token& stop, std::chrono::milliseconds time) {
    std::unique_lock lock(sleepLock_);
    wake_.wait_for(lock, stop, time, [] { return false; });
    return !stop.stop_requested();
}

void RecordFollower::run(const std::stop_token& stop) {
    std::uint64_t generation = 0;
    std::string lastFailure;
    const auto fail = [&](std::string report) {
        if (report != lastFailure) {
            listener_.failed(report);
            lastFailure = std::move(report);
        }
    };
    while (!stop.stop_requested()) {
        struct stat status {};
        textio::UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!fd || ::fstat(fd.get(), &status) != 0) {
            fail(failure("cannot open the record file", path_, errno));
            pause(stop, timing_.check);
            continue;
        }
        if (!S_ISREG(status.st_mode)) {
            fail(path_ + (S_ISDIR(status.st_mode) ? " is a folder" : " is not a plain file") +
                 ", not a record file");
            pause(stop, timing_.check);
            continue;
        }
        lastFailure.clear();
        Reading reading(std::move(fd), status);

        // The first pass, with progress and a snapshot now and then, and one at its end.
        Clock::time_point lastProgress = Clock::now();
        Clock::time_point lastSnapshot = lastProgress;
        bool readSome = false;
        std::optional<std::string> failed = reading.readToEnd(path_, readSome, [&] {
            const Clock::time_point now = Clock::now();
            if (now - lastProgress >= timing_.progress) {
                listener_.progress(reading.read(), reading.size());
                lastProgress = now;
            }
            if (now - lastSnapshot >= timing_.snapshot) {
                listener_.snapshot(reading.snapshot(ReadState::reading, generation));
                lastSnapshot = now;
            }
            return !stop.stop_requested();
        });
        if (stop.stop_requested()) {
            return;
        }
        if (failed) {
            fail(*failed);
            pause(stop, timing_.check);
            continue;
        }
        listener_.snapshot(reading.snapshot(ReadState::following, generation));
        lastSnapshot = Clock::now();

        // Then what is added, at most one snapshot a `timing_.snapshot`.
        bool shown = true;  // the last snapshot shows all that was read
        bool gone = false;
        for (;;) {
            if (!pause(stop,
                       shown ? timing_.check
                             : std::min(timing_.check,
                                        std::chrono::duration_cast<std::chrono::milliseconds>(
                                            timing_.snapshot - (Clock::now() - lastSnapshot))))) {
                return;
            }
            const Reading::Change change = reading.look(path_);
            if (change == Reading::Change::gone) {
                if (!gone) {
                    listener_.snapshot(reading.snapshot(ReadState::gone, generation));
                    gone = true;
                }
                continue;
            }
            if (change == Reading::Change::startOver || gone) {
                break;  // read again from the start: a new version, or the name back
            }
            if (change == Reading::Change::grown) {
                failed = reading.readToEnd(path_, readSome, [&] { return !stop.stop_requested(); });
                if (stop.stop_requested()) {
                    return;
                }
                if (failed) {
                    fail(*failed);
                    break;
                }
                shown = shown && !readSome;
            }
            if (!shown && Clock::now() - lastSnapshot >= timing_.snapshot) {
                listener_.snapshot(reading.snapshot(ReadState::following, generation));
                lastSnapshot = Clock::now();
                shown = true;
            }
        }
        ++generation;
    }
}

}  // namespace report
