// SPDX-License-Identifier: Apache-2.0
#pragma once

// A lock of this machine's Pelloran processes per app key: an abstract-namespace Unix socket
// bound to a name made from a SHA-256 of the consumer key. Only one socket can be bound to a
// name; the kernel lets it go when the process ends, however it ends, and nothing is left on
// disk. (Abstract names are per network namespace: processes in separate containers do not
// meet.)

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "textio/unique_fd.h"

namespace twitter {

class AppKeyLock {
  public:
    // Holds the lock for `consumerKey` under `seed` (processes meet only under the same seed), or
    // nothing when another holder has it, in this process or another. Throws std::system_error
    // when no socket can be made or bound for another reason.
    static std::unique_ptr<AppKeyLock> tryAcquire(std::string_view seed,
                                                  std::string_view consumerKey);

  private:
    explicit AppKeyLock(textio::UniqueFd fd) : fd_(std::move(fd)) {}
    textio::UniqueFd fd_;  // the bound socket; closing it lets the name go
};

// The lowercase hex SHA-256 of `bytes`.
std::string sha256Hex(std::string_view bytes);

}  // namespace twitter
