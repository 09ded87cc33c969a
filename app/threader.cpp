// SPDX-License-Identifier: Apache-2.0
#include "app/threader.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "textio/console.h"

namespace pelloran {
namespace {

// Never returns; ends only with the process.
[[noreturn]] void heartbeat(const std::string& name) {
    const std::string line = "Current Thread: " + name;
    for (;;) {
        textio::consoleLine(line);
        std::this_thread::sleep_for(std::chrono::seconds(5));
    }
}

}  // namespace

unsigned long long nextThreadNumber() {
    static std::atomic<unsigned long long> count{0};
    return ++count;
}

Threader::Threader() : name_("Thread-" + std::to_string(nextThreadNumber())) {
    textio::consoleLine("started");
    std::promise<void> running;
    std::future<void> isRunning = running.get_future();
    // Detached: the daemon never holds the process back. It captures copies only and touches
    // nothing but the never-destroyed console, so it is harmless while the process ends.
    std::thread([name = name_, running = std::move(running)]() mutable {
        running.set_value();
        heartbeat(name);
    }).detach();
    isRunning.wait();
}

}  // namespace pelloran
