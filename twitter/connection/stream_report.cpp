// SPDX-License-Identifier: Apache-2.0
#include "twitter/connection/stream_report.h"

#include "textio/console.h"
#include "twitter/api_families.h"
#include "twitter/connection/stream_connection.h"

namespace twitter {
namespace {

struct Lines {
    void operator()(const StreamConnected&) const {}
    void operator()(const StreamReconnected&) const {}

    void operator()(const StreamWaiting& e) const {
        if (e.then == StreamWaiting::Then::AddRule) {
            reportStreamLine(e.what + "; trying again in " + describeWait(e.wait));
        } else if (e.why == StreamWaiting::Why::TokenRefused) {
            reportStreamLine(e.what + "; fetching a new bearer token");
        } else {
            reportStreamLine(e.what);
            reportStreamLine(e.wait.count() == 0 ? std::string("reconnecting at once")
                                                 : "reconnecting in " + describeWait(e.wait));
        }
    }

    void operator()(const StreamSwitchedToV2& e) const {
        textio::consoleErrorLine(switchLine(ApiFamily::Stream, e.reason));
    }

    void operator()(const StreamGaveUp& e) const {
        if (e.status == 0) {
            reportStreamLine(e.what + "; giving up");
            return;
        }
        reportStreamLine(e.what);
        reportStreamLine("giving up after HTTP " + std::to_string(e.status));
    }
};

}  // namespace

void reportStreamLine(const std::string& line) {
    textio::consoleErrorLine("twitter stream: " + line);
}

void reportStreamEvent(const StreamEvent& event) {
    std::visit(Lines{}, event);
}

}  // namespace twitter
