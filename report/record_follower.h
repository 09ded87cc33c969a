// SPDX-License-Identifier: Apache-2.0
#pragma once

// A record file read on a thread of its own, and followed while a stream appends to it: only the
// bytes added are read, and a file replaced or shortened is read again from its start. What it
// finds is handed over as snapshots (report/report_snapshot.h).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "report/report_snapshot.h"

namespace report {

// Told what the follower finds, on the follower's thread, one call at a time.
class FollowListener {
  public:
    virtual ~FollowListener() = default;
    // While the file is read from its start: the bytes read and its size.
    virtual void progress(std::uint64_t done, std::uint64_t size) = 0;
    virtual void snapshot(ReportSnapshot snapshot) = 0;
    // The file cannot be opened or read; it is looked at again at each check. Told once for
    // each new report.
    virtual void failed(std::string report) = 0;
};

struct FollowTiming {
    std::chrono::milliseconds check{1000};     // how often the file is looked at once read
    std::chrono::milliseconds snapshot{1000};  // at most one snapshot in this time, but for the
                                               // one at the end of each reading from the start
    std::chrono::milliseconds progress{100};   // at most one progress call in this time
};

class RecordFollower {
  public:
    RecordFollower(std::string path, FollowListener& listener, FollowTiming timing = {});
    // Stops the thread and waits for it: no call to the listener after it returns.
    ~RecordFollower();
    RecordFollower(const RecordFollower&) = delete;
    RecordFollower& operator=(const RecordFollower&) = delete;

    const std::string& path() const { return path_; }

  private:
    class Reading;

    void run(const std::stop_token& stop);
    // Sleeps for `time` or until the follower is stopped; false once stopped.
    bool pause(const std::stop_token& stop, std::chrono::milliseconds time);

    const std::string path_;
    FollowListener& listener_;
    const FollowTiming timing_;
    std::mutex sleepLock_;
    std::condition_variable_any wake_;
    std::jthread thread_;  // last: it starts once everything it uses is there
};

}  // namespace report
