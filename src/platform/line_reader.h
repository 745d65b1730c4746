// Collects one line of a reply from the pieces a pipe hands over, within a byte limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace horalink::platform {

class TLineReader {
 public:
  enum class TState {
    NeedMore,  // no line end yet, within the limit
    Complete,  // one line ended by '\n', nothing after it
    Invalid,   // too long, or bytes after the line end
  };

  // max_bytes counts the line end too.
  explicit TLineReader(size_t max_bytes) : max_bytes_(max_bytes) {}

  // Adds the bytes that arrived; the state after them. Bytes added after the
  // state left NeedMore make it Invalid.
  TState Add(std::string_view bytes);
  TState State() const { return state_; }

  // The line with its '\n', once complete.
  std::optional<std::string> Line() const;

 private:
  size_t max_bytes_;
  std::string text_;
  TState state_ = TState::NeedMore;
};

}  // namespace horalink::platform
