// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace pelloran {

// Behind the stream page's Stop: disconnects every stream opened so far and writes the text
// copy of the record file. Throws when no stream was ever opened (nothing else is done then),
// and when the text copy cannot be made. GUI thread.
void stop();

// Asks every stream opened so far to disconnect, and waits until they have.
void endStreams();

}  // namespace pelloran
