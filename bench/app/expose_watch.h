// SPDX-License-Identifier: Apache-2.0
#pragma once

// What both start-up probes do once their window is first exposed: write
// "shown <peak resident KiB>" and end at once.

#include <QEvent>
#include <QObject>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "tests/support/peak_memory.h"

namespace bench {

class ExposeWatch : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            std::printf("shown %ld\n", pelloran::test::peakResidentKiB());
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

}  // namespace bench
