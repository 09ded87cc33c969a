// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace pelloran {

// The next number of the process-wide thread count (1, 2, ...), for default names "Thread-N".
// Any thread that wants a default name takes one; safe from any thread.
unsigned long long nextThreadNumber();

// The heartbeat worker: a daemon thread that writes "Current Thread: <name>" every 5 seconds for
// as long as the process lives. Creating one writes "started" and starts it; the constructor
// returns once the thread is running. The thread owns everything it uses, so the object may go
// away at once and the process may end at any moment.
class Threader {
  public:
    Threader();
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

}  // namespace pelloran
