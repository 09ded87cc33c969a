// SPDX-License-Identifier: Apache-2.0
#pragma once

// Cuts the stream's body into messages. The service ends every message with CR LF and sends a
// bare CR LF as a keep-alive; a message may span many reads and one read may hold many messages.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace twitter {

class MessageFramer {
  public:
    // The service's messages are a few kilobytes; bytes past this without a line end are not one
    // of them, and the reader drops the connection rather than hold them all.
    static constexpr std::size_t kMaxMessageBytes = std::size_t{16} * 1024 * 1024;

    // Gets each complete message without its line end; answers false to stop the framing.
    using Handler = std::function<bool(std::string_view message)>;

    explicit MessageFramer(Handler onMessage) : onMessage_(std::move(onMessage)) {}

    // Takes the next bytes as they came off the wire and hands on every message they complete,
    // in order, skipping blank keep-alive lines. Returns false once the handler asked to stop;
    // the rest of the bytes are then dropped.
    bool feed(std::string_view bytes);

    // Forgets a message begun but not ended: its connection has gone and will not finish it.
    void reset() { pending_.clear(); }

    // Bytes of a message begun but not yet ended.
    std::size_t pendingBytes() const { return pending_.size(); }

  private:
    bool deliver(std::string_view message);

    Handler onMessage_;
    std::string pending_;
};

}  // namespace twitter
