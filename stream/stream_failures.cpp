// SPDX-License-Identifier: Apache-2.0
#include "stream/stream_failures.h"

#include <utility>

#include "gui/failure_box.h"
#include "stream/get_tweets.h"

namespace pelloran {

// The boxes are never destroyed: a stream thread may report while the process ends.

void showRecordFailure(std::string report) {
    static const gui::FailureBoxes* const boxes = new gui::FailureBoxes(kStreamTitle);
    boxes->post(std::move(report));
}

void showRecordFileMended(std::string report) {
    static const gui::FailureBoxes* const boxes = new gui::FailureBoxes(kStreamTitle);
    boxes->post(std::move(report));
}

void showStreamGaveUp(std::string report) {
    static const gui::FailureBoxes* const boxes = new gui::FailureBoxes(kStreamTitle);
    boxes->post(std::move(report));
}

}  // namespace pelloran
