// How long a server that sent a kiss-o'-death is left alone.
#include <gtest/gtest.h>

#include "sync/kiss_memory.h"

namespace horalink::sync {
namespace {

// Checks the hold a kiss puts on a server by passing the times in directly, so nothing waits. RATE
// holds are probed in their last millisecond and at their end, where they no longer apply. The
// second RATE comes just as the first hold ends, so the doubling goes by kisses in a row, not by
// overlapping holds.
TEST(KissMemory, RateHoldsDoubleInARowAndAUsableReplyForgetsThem) {
  TKissMemory kisses;
  kisses.NoteKiss("time.example", "RATE", 1000);
  EXPECT_TRUE(kisses.IsHeldBack("time.example", 1000 + kFirstRateHoldMs - 1));
  EXPECT_TRUE(kisses.IsHeldBack("TIME.example", 1000));  // names compare without case
  EXPECT_FALSE(kisses.IsHeldBack("time.example", 1000 + kFirstRateHoldMs));
  EXPECT_FALSE(kisses.IsHeldBack("other.example", 1000));

  const uint64_t second = 1000 + kFirstRateHoldMs;
  kisses.NoteKiss("time.example", "RATE", second);
  EXPECT_TRUE(kisses.IsHeldBack("time.example", second + 2 * kFirstRateHoldMs - 1));
  EXPECT_FALSE(kisses.IsHeldBack("time.example", second + 2 * kFirstRateHoldMs));

  kisses.NoteUsable("time.example");
  kisses.NoteKiss("time.example", "RATE", 0);
  EXPECT_FALSE(kisses.IsHeldBack("time.example", kFirstRateHoldMs));  // back to the first hold
}

TEST(KissMemory, RateHoldsStopGrowingAtTheirCap) {
  TKissMemory kisses;
  uint64_t now = 0;
  // Doubling without a cap would make the fortieth hold 2^39 times the first; all kisses are noted
  // at time 0, so the cap is measured from there.
  for (int i = 0; i < 40; ++i) kisses.NoteKiss("time.example", "RATE", now);
  EXPECT_TRUE(kisses.IsHeldBack("time.example", now + kMaxRateHoldMs - 1));
  EXPECT_FALSE(kisses.IsHeldBack("time.example", now + kMaxRateHoldMs));
}

TEST(KissMemory, DenyAndRestrictHoldForTheRunAnUnknownCodeBacksOffLikeRate) {
  TKissMemory kisses;
  kisses.NoteKiss("deny.example", "DENY", 0);
  kisses.NoteKiss("rstr.example", "RSTR", 0);
  kisses.NoteKiss("odd.example", "XYZW", 0);
  // A year in milliseconds, 31536000000, is too large for 32 bits, hence the ULL.
  const uint64_t much_later = 1000ULL * 86400 * 365;
  EXPECT_TRUE(kisses.IsHeldBack("deny.example", much_later));
  EXPECT_TRUE(kisses.IsHeldBack("rstr.example", much_later));
  EXPECT_TRUE(kisses.IsHeldBack("odd.example", kFirstRateHoldMs - 1));
  EXPECT_FALSE(kisses.IsHeldBack("odd.example", kFirstRateHoldMs));
}

}  // namespace
}  // namespace horalink::sync
