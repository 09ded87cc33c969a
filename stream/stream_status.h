// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "twitter/stream_events.h"

namespace pelloran {

// The events of every stream the stream page opens: a stream that gives up for good says so
// once, on its own thread, through the failure report and its box.
std::shared_ptr<twitter::StreamEvents> pageStreamEvents();

}  // namespace pelloran
