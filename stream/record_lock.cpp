#include "stream/record_lock.h"

namespace pelloran {

std::mutex& recordLock() {
    // Never destroyed: a stream thread may still be handling a message while the process ends.
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

}  // namespace pelloran
