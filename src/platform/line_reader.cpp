// One line of a reply, collected from pipe pieces.
#include "platform/line_reader.h"

namespace horalink::platform {

TLineReader::TState TLineReader::Add(std::string_view bytes) {
  if (bytes.empty()) return state_;
  // Even a complete line turns invalid when more bytes follow.
  if (state_ != TState::NeedMore) {
    state_ = TState::Invalid;
    return state_;
  }
  const size_t line_end = bytes.find('\n');
  const size_t taken = line_end == std::string_view::npos ? bytes.size() : line_end + 1;
  // The limit counts the newline, which must end the piece: with a limit of 5, "abcd\n" completes,
  // "abcde\n" and "ab\nc" are invalid.
  if (text_.size() + taken > max_bytes_ || taken < bytes.size()) {
    state_ = TState::Invalid;
    return state_;
  }
  text_.append(bytes.substr(0, taken));
  if (line_end != std::string_view::npos) state_ = TState::Complete;
  return state_;
}

std::optional<std::string> TLineReader::Line() const {
  if (state_ != TState::Complete) return std::nullopt;
  // The newline is still at the end.
  return text_;
}

}  // namespace horalink::platform
