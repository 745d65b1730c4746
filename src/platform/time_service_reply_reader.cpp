// The time service's reply, collected from the pipe's pieces.
#include "platform/time_service_reply_reader.h"

namespace horalink::platform {

// Grows one text across calls to Add until a line end arrives, and Reply parses it only then. An
// empty piece changes nothing, even after completion.
TTimeServiceReplyReader::TState TTimeServiceReplyReader::Add(std::string_view bytes) {
  if (bytes.empty()) return state_;
  if (state_ != TState::NeedMore) {
    state_ = TState::Invalid;
    return state_;
  }
  const size_t line_end = bytes.find('\n');
  const size_t taken = line_end == std::string_view::npos ? bytes.size() : line_end + 1;
  // Checked before appending, so a refused piece leaves text_ untouched. For "ab\ncd", taken is 3
  // of 5 bytes, hence Invalid.
  if (text_.size() + taken > kMaxReplyBytes || taken < bytes.size()) {
    state_ = TState::Invalid;
    return state_;
  }
  text_.append(bytes.substr(0, taken));
  if (line_end != std::string_view::npos) state_ = TState::Complete;
  return state_;
}

std::optional<TSyncReply> TTimeServiceReplyReader::Reply() const {
  if (state_ != TState::Complete) return std::nullopt;
  return ParseReply(text_);
}

}  // namespace horalink::platform
