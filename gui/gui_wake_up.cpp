// SPDX-License-Identifier: Apache-2.0
#include "gui/gui_wake_up.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "gui/gui_queue.h"

namespace gui {
namespace {

std::atomic<int> wakeFd{-1};

}  // namespace

GuiWakeUp::GuiWakeUp() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd for the GUI queue");
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &GuiWakeUp::woken);
    rest_.setSingleShot(true);
    rest_.setInterval(kFrame);
    connect(&rest_, &QTimer::timeout, this, [this] { notifier_->setEnabled(true); });
    wakeFd = fd_;
    // Work posted before the notifier existed.
    wakeGui();
}

GuiWakeUp::~GuiWakeUp() {
    wakeFd = -1;
    notifier_.reset();
    ::close(fd_);
}

void GuiWakeUp::woken() {
    std::uint64_t count = 0;
    // Resets the counter; one drain serves every write since the last one.
    [[maybe_unused]] const ssize_t got = ::read(fd_, &count, sizeof count);
    drainGuiQueue();
    // What is posted meanwhile waits for the end of the rest; a nested event loop (a message
    // box) or drainGuiQueue still takes it at once.
    notifier_->setEnabled(false);
    rest_.start();
}

void wakeGui() {
    const int fd = wakeFd;
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t put = ::write(fd, &one, sizeof one);
    }
}

}  // namespace gui
