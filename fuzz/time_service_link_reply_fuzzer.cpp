// Fuzzes the programs' reading of the time service's reply from the pipe:
// any bytes, cut into any pieces. No input may crash or hang, and the
// reader's state and line must be the ones the whole text calls for,
// however it was cut; a line that reads as a reply writes back as itself.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_reader.h"
#include "time_service_link/time_service_protocol.h"

namespace {

using horalink::platform::TLineReader;
using horalink::time_service_link::FormatReply;
using horalink::time_service_link::kMaxReplyBytes;
using horalink::time_service_link::ParseReply;
using TState = TLineReader::TState;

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

  TLineReader reader(kMaxReplyBytes);
  for (const std::string_view piece : pieces) reader.Add(piece);

  if (reader.State() != ExpectedState(all)) std::abort();
  const auto line = reader.Line();
  if (reader.State() != TState::Complete) {
    if (line) std::abort();
    return 0;
  }
  if (!line || *line != all) std::abort();
  // What reads as a reply is written back within the limit and reads back the same.
  const auto reply = ParseReply(*line);
  if (!reply) return 0;
  const std::string again = FormatReply(*reply);
  const auto back = ParseReply(again);
  if (again.size() > kMaxReplyBytes || !back || back->Ok != reply->Ok || back->Address != reply->Address ||
      back->Samples != reply->Samples || back->Reason != reply->Reason || back->Detail != reply->Detail) {
    std::abort();
  }
  if (!reply->Ok && again != *line) std::abort();
  return 0;
}
