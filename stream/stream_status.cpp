// SPDX-License-Identifier: Apache-2.0
#include "stream/stream_status.h"

#include <string>
#include <variant>

#include "stream/stream_failures.h"
#include "textio/console.h"

namespace pelloran {
namespace {

class PageStreamEvents : public twitter::StreamEvents {
  public:
    void on_event(const twitter::StreamEvent& event) override {
        if (const auto* gaveUp = std::get_if<twitter::StreamGaveUp>(&event)) {
            const std::string report = "the stream gave up: " + gaveUp->what;
            textio::reportFailure(report);
            showStreamGaveUp(report);
        }
    }
};

}  // namespace

std::shared_ptr<twitter::StreamEvents> pageStreamEvents() {
    return std::make_shared<PageStreamEvents>();
}

}  // namespace pelloran
