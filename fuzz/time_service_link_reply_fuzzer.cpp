// Fuzzes the programs' reading of the time service's reply from the pipe:
// any bytes, cut into any pieces. No input may crash or hang, and the
// reader's state and reply must be the ones the whole text calls for,
// however it was cut.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time_service_protocol.h"
#include "platform/time_service_reply_reader.h"

namespace {

using horalink::platform::kMaxReplyBytes;
using horalink::platform::ParseReply;
using horalink::platform::TTimeServiceReplyReader;
using TState = TTimeServiceReplyReader::TState;

// The state that the whole text, however it arrives, must leave.
TState ExpectedState(std::string_view all) {
  const size_t line_end = all.find('\n');
  if (line_end == std::string_view::npos) return all.size() > kMaxReplyBytes ? TState::Invalid : TState::NeedMore;
  if (line_end + 1 > kMaxReplyBytes || line_end + 1 < all.size()) return TState::Invalid;
  return TState::Complete;
}

}  // namespace

// Input: pieces, each a length byte (taken modulo 64) and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> pieces;
  std::string all;
  while (size > 0) {
    const size_t length = std::min<size_t>(data[0] % 64, size - 1);
    pieces.emplace_back(reinterpret_cast<const char*>(data + 1), length);
    all.append(pieces.back());
    data += 1 + length;
    size -= 1 + length;
  }

  TTimeServiceReplyReader reader;
  for (const std::string_view piece : pieces) reader.Add(piece);

  if (reader.State() != ExpectedState(all)) std::abort();
  const auto reply = reader.Reply();
  if (reader.State() != TState::Complete) {
    if (reply) std::abort();
    return 0;
  }
  const auto direct = ParseReply(all);
  if (reply.has_value() != direct.has_value()) std::abort();
  if (reply && (reply->Ok != direct->Ok || reply->Reason != direct->Reason ||
                (reply->Ok && (reply->OffsetSeconds != direct->OffsetSeconds ||
                               reply->DelaySeconds != direct->DelaySeconds)))) {
    std::abort();
  }
  return 0;
}
