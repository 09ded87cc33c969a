#pragma once

#include <mutex>

namespace pelloran {

// Held by the message handler for the whole of each message, so that messages are handled one
// at a time across all streams; the text copy takes it briefly to see only whole records.
std::mutex& recordLock();

}  // namespace pelloran
