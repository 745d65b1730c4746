// The servers that sent a kiss-o'-death, and how long each is left alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace horalink::sync {

// The first hold after a RATE kiss; each further one in a row doubles it,
// up to kMaxRateHoldMs. A usable reply from the server forgets its kisses.
inline constexpr uint64_t kFirstRateHoldMs = 64000;
inline constexpr uint64_t kMaxRateHoldMs = 36ULL * 3600 * 1000;

// Kept by a program for its whole run (the Agent across its attempts).
// RATE (RFC 4330 section 8, RFC 5905 section 7.4), and any other code:
// the server is not asked again for a growing while. DENY and RSTR: not
// again while the program runs. Servers are keyed by name without regard to ASCII case.
class TKissMemory {
 public:
  // Notes a kiss with this code from server at now_ms (a steady count).
  void NoteKiss(std::string_view server, std::string_view code, uint64_t now_ms);
  // Forgets the server's kisses after a usable reply.
  void NoteUsable(std::string_view server);
  // True when server is not to be asked at now_ms.
  bool IsHeldBack(std::string_view server, uint64_t now_ms) const;

 private:
  struct THold {
    bool Forever = false;
    uint64_t UntilMs = 0;
    uint64_t LastHoldMs = 0;
  };
  std::map<std::string, THold> holds_;
};

}  // namespace horalink::sync
