// Collects the time service's one-line reply from the pieces a pipe hands
// over, and reads it once its line is complete.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/time_service_protocol.h"

namespace horalink::platform {

class TTimeServiceReplyReader {
 public:
  enum class TState {
    NeedMore,  // no line end yet, within the reply's limit
    Complete,  // one line ended by '\n', nothing after it
    Invalid,   // too long, or bytes after the line end: not a reply of the service
  };

  // Adds the bytes that arrived; the state after them. Bytes added after the
  // state left NeedMore make it Invalid.
  TState Add(std::string_view bytes);
  TState State() const { return state_; }

  // The reply, when the line is complete and is a reply of the protocol.
  std::optional<TSyncReply> Reply() const;

 private:
  std::string text_;
  TState state_ = TState::NeedMore;
};

}  // namespace horalink::platform
