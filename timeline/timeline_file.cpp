#include "timeline/timeline_file.h"

#include <stdexcept>

namespace pelloran {

TimelineFile::TimelineFile(const std::string& base)
    : path_(base + ".txt"), out_(path_, std::ios::out | std::ios::app | std::ios::binary) {
    if (!out_)
        throw std::runtime_error("cannot open the timeline file \"" + path_ + "\" for appending");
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
    out_.close();
    if (out_.fail())
        throw std::runtime_error("cannot finish the timeline file \"" + path_ + "\"");
}

void TimelineFile::write(const std::string& piece) {
    out_.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!out_)
        throw std::runtime_error("cannot write to the timeline file \"" + path_ + "\"");
}

}  // namespace pelloran
