// SPDX-License-Identifier: Apache-2.0
#pragma once

// The service's events that a sample stream connection meets, in turn, so that the window shows
// what the program does about each: every event ends the connection, and some make the service
// refuse the next connection attempt once.

#include <cstddef>

namespace sample {

struct ConnectionEvent {
    // The operational-disconnect message comes before the connection closes; otherwise it just
    // ends, as a dropped connection does.
    bool announced = false;
    // The HTTP status that the next connection attempt gets (0: it is served): 503, which the
    // client waits out from 5 s, or 429 TooManyConnections, which it waits out from a minute.
    int refuseNext = 0;
};

// The n-th event (from 0), the four taking turns: a drop, then 503 (the client reconnects at once
// and then waits); an operational disconnect (it reconnects at once); a drop, then 429
// TooManyConnections, since the service still counts the dropped connection as the app's one;
// an operational disconnect again. That 429 is API v2's counterpart of the 420 with which v1.1
// told a client to calm down.
ConnectionEvent connectionEvent(std::size_t n);

}  // namespace sample
