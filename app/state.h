// SPDX-License-Identifier: Apache-2.0
#pragma once

// The process-wide run state that the operations read and write directly.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gui/bar_value.h"
#include "gui/display_text.h"

namespace twitter {
class Auth;
class Stream;
}  // namespace twitter

namespace pelloran {

// Built once at start-up, before any other thread exists; read-only afterwards.
inline std::shared_ptr<const twitter::Auth> auth;

// Stored stream records, in total and by class. Only the message handler writes them (one
// message at a time); atomics so that any thread may read them.
inline std::atomic<std::uint64_t> tweet_count{0};
inline std::atomic<std::uint64_t> sentimentPos{0};
inline std::atomic<std::uint64_t> sentimentNeu{0};
inline std::atomic<std::uint64_t> sentimentNeg{0};

// The destination base name: the save dialog's last result on either page (UTF-8 path, no
// suffix). Written on the GUI thread, read by every stream thread for each message.
class SharedFilename {
  public:
    std::optional<std::string> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(std::string value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    void clear() {  // back to "never chosen"; for tests
        std::lock_guard lock(mutex_);
        value_.reset();
    }

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> value_;
};
inline SharedFilename filename;

// The newest opened stream, and every stream opened so far (so that Stop reaches them all).
// GUI thread only.
inline std::shared_ptr<twitter::Stream> twitter_stream;
inline std::vector<std::shared_ptr<twitter::Stream>> opened_streams;

// The seven display texts. Cleared when a main window is built; changed on the GUI thread only.
inline gui::DisplayText tweets;
inline gui::DisplayText sentimentPostitive;
inline gui::DisplayText sentimentNeutral;
inline gui::DisplayText sentimentNegative;
inline gui::DisplayText tDisplay;
inline gui::DisplayText userTweetCount;
inline gui::DisplayText tDisplay2;

// The progress bar's value: the main window's bar shows it. Cleared when a main window is built;
// GUI thread only.
inline gui::BarValue processing_bar;

}  // namespace pelloran
