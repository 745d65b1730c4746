// Holding back servers that sent a kiss-o'-death.
#include "sync/kiss_memory.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace horalink::sync {
namespace {

std::string Key(std::string_view server) { return platform::AsciiLowered(server); }

}  // namespace

void TKissMemory::NoteKiss(std::string_view server, std::string_view code, uint64_t now_ms) {
  THold& hold = holds_[Key(server)];
  if (code == "DENY" || code == "RSTR") {
    // The server refuses this client for good (RFC 4330 section 8).
    hold.Forever = true;
    return;
  }
  // RATE, and any code this program does not know: the server asks for
  // fewer queries, so each kiss in a row doubles the hold.
  hold.LastHoldMs = hold.LastHoldMs == 0 ? kFirstRateHoldMs : std::min(hold.LastHoldMs * 2, kMaxRateHoldMs);
  hold.UntilMs = now_ms + hold.LastHoldMs;
}

void TKissMemory::NoteUsable(std::string_view server) { holds_.erase(Key(server)); }

bool TKissMemory::IsHeldBack(std::string_view server, uint64_t now_ms) const {
  const auto found = holds_.find(Key(server));
  if (found == holds_.end()) return false;
  return found->second.Forever || now_ms < found->second.UntilMs;
}

}  // namespace horalink::sync
