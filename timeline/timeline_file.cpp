// SPDX-License-Identifier: Apache-2.0
#include "timeline/timeline_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "textio/write_all.h"

namespace pelloran {

// Appends one export block through a single descriptor: the header, a line per tweet, then the
// total, which also closes it. Each piece goes through write, which throws with the path on
// failure.
TimelineFile::TimelineFile(const std::string& base)
    : path_(base + ".txt")
    , fd_(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {
    // Check right after open: the exception reports errno, which another call in between could
    // change.
    if (!fd_)
        textio::throwSystemError("cannot open the timeline file", path_);
}

void TimelineFile::writeHeader(std::string_view screenName, std::int64_t followers) {
    write("Twitter Username: " + std::string(screenName) + "\n" +
          "# of Followers: " + std::to_string(followers) + "\n\n");
}

void TimelineFile::writeTweet(std::string_view text) {
    write("Tweet: " + std::string(text) + "\n");
}

void TimelineFile::writeTotal(std::uint64_t count) {
    write("\n\nTotal Number of Tweets saved: " + std::to_string(count) + "\n");
    // release() leaves fd_ at -1 before the close, so the destructor cannot close the same number
    // twice, even when this throws. No write can follow.
    if (::close(fd_.release()) != 0)
        textio::throwSystemError("cannot finish the timeline file", path_);
}

void TimelineFile::write(const std::string& piece) {
    textio::writeAll(fd_.get(), piece, "cannot write to the timeline file", path_);
}

}  // namespace pelloran
