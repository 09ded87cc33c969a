#pragma once

#include "twitter/stream.h"

namespace pelloran {

// The options every stream that getTweets opens is made with: the service's own by default;
// tests point them at the loopback fake. GUI thread only.
inline twitter::StreamOptions streamOptions;

}  // namespace pelloran
