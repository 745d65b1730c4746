// The Agent's rules beyond the fixed timers, on their own with explicit
// times: what an event asks for, the back-off, what counts as a network
// failure, the daily catch-up across midnight and daylight-saving days, and
// the stored day of the last successful sync.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "agent/daily_catch_up.h"
#include "agent/sync_schedule.h"
#include "platform/date_time.h"

namespace horalink::testing {
namespace {

using agent::TAttemptFailure;
using agent::TScheduleEvent;
using agent::TSyncSchedule;

constexpr uint32_t kSecond = 1000;
constexpr uint64_t kNow = 100000000;  // an arbitrary moment of the tick count, a day in

TEST(SyncScheduleTest, WhatAnEventAsksForByModeTimeSinceTheLastAttemptAndItsOutcome) {
  struct TCase {
    int32_t Mode;
    TScheduleEvent Event;
    std::optional<uint64_t> SinceLastAttemptMs;  // nothing: no attempt yet
    TAttemptFailure LastOutcome;
    bool DailyTimeMissed;
    std::optional<uint32_t> DelayMs;
  };
  constexpr auto kResume = TScheduleEvent::Resume;
  constexpr auto kNetwork = TScheduleEvent::NetworkBack;
  constexpr auto kNone = TAttemptFailure::None;
  constexpr auto kNet = TAttemptFailure::Network;
  constexpr auto kOther = TAttemptFailure::Other;
  const std::optional<uint32_t> never;
  const TCase cases[] = {
      // Waking: modes 1, 2 and 4 whatever came before; mode 3 only for a missed day; 0 and others never.
      {0, kResume, 3600 * kSecond, kNone, false, never},
      {1, kResume, 3600 * kSecond, kNone, false, agent::kResumeSettleMs},
      {1, kResume, 1 * kSecond, kNet, false, 14 * kSecond},  // 15 s after the last attempt began
      {2, kResume, std::nullopt, kNone, false, agent::kResumeSettleMs},
      {3, kResume, 3600 * kSecond, kNone, false, never},
      {3, kResume, 3600 * kSecond, kNone, true, agent::kResumeSettleMs},
      {4, kResume, std::nullopt, kNone, false, agent::kResumeSettleMs},
      {5, kResume, 3600 * kSecond, kNone, true, never},
      {-1, kResume, 3600 * kSecond, kNone, true, never},
      // The network back: only after a failure for the network, in modes 1 to 4.
      {1, kNetwork, 3600 * kSecond, kNone, false, never},
      {1, kNetwork, 3600 * kSecond, kOther, false, never},
      {1, kNetwork, 3600 * kSecond, kNet, false, agent::kNetworkSettleMs},
      {2, kNetwork, 60 * kSecond, kNet, false, agent::kNetworkSettleMs},
      {3, kNetwork, 60 * kSecond, kNet, false, agent::kNetworkSettleMs},
      {4, kNetwork, 60 * kSecond, kNet, false, agent::kNetworkSettleMs},
      {0, kNetwork, 60 * kSecond, kNet, false, never},
      {7, kNetwork, 60 * kSecond, kNet, false, never},
      {3, kNetwork, std::nullopt, kNone, false, never},
      // ... and never sooner than 15 s after the last attempt began.
      {1, kNetwork, 0, kNet, false, 15 * kSecond},
      {1, kNetwork, 5 * kSecond, kNet, false, 10 * kSecond},
      {1, kNetwork, 12 * kSecond, kNet, false, agent::kNetworkSettleMs},
      {4, kNetwork, 14 * kSecond, kNet, false, agent::kNetworkSettleMs},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + (c.Event == kResume ? " resume" : " network") + " after " +
                 (c.SinceLastAttemptMs ? std::to_string(*c.SinceLastAttemptMs) : "none"));
    TSyncSchedule schedule(c.Mode, 600 * kSecond);
    if (c.SinceLastAttemptMs) {
      schedule.AttemptStarted(kNow - *c.SinceLastAttemptMs);
      schedule.AttemptEnded(c.LastOutcome);
    }
    EXPECT_EQ(schedule.DelayFor(c.Event, kNow, c.DailyTimeMissed), c.DelayMs);
  }
}

TEST(SyncScheduleTest, BackOffDoublesUntilAtLeast1024SecondsAndASuccessResetsIt) {
  struct TCase {
    uint32_t PeriodMs;
    std::vector<uint32_t> WaitsAfterEachFailure;
  };
  const TCase cases[] = {
      {15 * kSecond, {15, 30, 60, 120, 240, 480, 960, 1920, 1920, 1920}},
      {600 * kSecond, {600, 1200, 1200}},
      {1024 * kSecond, {1024, 1024}},
      {3600 * kSecond, {3600, 3600, 3600}},  // the hourly mode already waits longer
      {0, {0, 0}},                           // a timer that never ticks stays so
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.PeriodMs);
    TSyncSchedule schedule(1, c.PeriodMs);
    EXPECT_EQ(schedule.RepeatWait(), c.PeriodMs);
    for (size_t i = 0; i < c.WaitsAfterEachFailure.size(); ++i) {
      schedule.AttemptEnded(i % 2 == 0 ? TAttemptFailure::Network : TAttemptFailure::Other);
      EXPECT_EQ(schedule.RepeatWait(), c.WaitsAfterEachFailure[i] * kSecond) << "after failure " << i + 1;
    }
    schedule.AttemptEnded(TAttemptFailure::None);
    EXPECT_EQ(schedule.RepeatWait(), c.PeriodMs);
    EXPECT_EQ(schedule.ConsecutiveFailures(), 0);
  }
}

TEST(SyncScheduleTest, OnlyFailuresThatReachedNoServerCountAsTheNetwork) {
  using sync::TSyncOutcome;
  struct TCase {
    TSyncOutcome Outcome;
    TAttemptFailure Failure;
  };
  const TCase cases[] = {
      {TSyncOutcome::Set, TAttemptFailure::None},
      {TSyncOutcome::NoReply, TAttemptFailure::Network},
      {TSyncOutcome::NetworkError, TAttemptFailure::Network},
      {TSyncOutcome::Measured, TAttemptFailure::Other},
      {TSyncOutcome::NoServer, TAttemptFailure::Other},
      {TSyncOutcome::UnusableReply, TAttemptFailure::Other},
      {TSyncOutcome::KissOfDeath, TAttemptFailure::Other},
      {TSyncOutcome::RefusedByService, TAttemptFailure::Other},
      {TSyncOutcome::ClockNotSet, TAttemptFailure::Other},
      {TSyncOutcome::ServiceUnavailable, TAttemptFailure::Other},
      {TSyncOutcome::CorrectionRefused, TAttemptFailure::Other},
  };
  for (const TCase& c : cases) {
    sync::TSyncResult result;
    result.Outcome = c.Outcome;
    EXPECT_EQ(agent::FailureOf(result), c.Failure) << static_cast<int>(c.Outcome);
  }
}

TLocalDateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
  TSystemTime fields;
  fields.Year = static_cast<uint16_t>(year);
  fields.Month = static_cast<uint16_t>(month);
  fields.Day = static_cast<uint16_t>(day);
  fields.Hour = static_cast<uint16_t>(hour);
  fields.Minute = static_cast<uint16_t>(minute);
  fields.Second = static_cast<uint16_t>(second);
  return EncodeDateTime(fields);
}

TEST(DailyCatchUpTest, TheDaysMinuteIsMissedOnceItIsOverOnADayWithoutASuccessfulSync) {
  struct TCase {
    const char* What;
    TLocalDateTime Now;
    int32_t Hours, Minutes;
    std::optional<TLocalDateTime> LastSuccess;
    bool Missed;
  };
  const TCase cases[] = {
      {"before the minute", At(2026, 3, 10, 7, 29, 59), 7, 30, std::nullopt, false},
      {"inside the minute: the poll syncs", At(2026, 3, 10, 7, 30, 59), 7, 30, std::nullopt, false},
      {"just after it", At(2026, 3, 10, 7, 31, 0), 7, 30, std::nullopt, true},
      {"later that day", At(2026, 3, 10, 18, 0), 7, 30, std::nullopt, true},
      {"synced earlier that day", At(2026, 3, 10, 18, 0), 7, 30, At(2026, 3, 10, 6, 0), false},
      {"synced yesterday", At(2026, 3, 10, 18, 0), 7, 30, At(2026, 3, 9, 23, 59), true},
      // Across midnight: yesterday's 23:59 is not today's; today's has not come.
      {"after midnight, minute 23:59", At(2026, 3, 11, 0, 5), 23, 59, std::nullopt, false},
      {"after midnight, minute 00:00", At(2026, 3, 11, 0, 1), 0, 0, At(2026, 3, 10, 23, 59), true},
      {"a minute that never comes", At(2026, 3, 10, 23, 59), 24, 0, std::nullopt, false},
      {"a minute that never comes", At(2026, 3, 10, 23, 59), 7, 60, std::nullopt, false},
      {"a minute that never comes", At(2026, 3, 10, 23, 59), -1, 0, std::nullopt, false},
      // Spring forward (02:00 becomes 03:00): 02:30 never shows, and is over at 03:00.
      {"spring forward, after the gap", At(2026, 3, 29, 3, 0), 2, 30, std::nullopt, true},
      {"spring forward, synced at 01:59", At(2026, 3, 29, 3, 5), 2, 30, At(2026, 3, 29, 1, 59), false},
      // Fall back (03:00 becomes 02:00): 02:30 shows twice; once synced, the second is no miss.
      {"fall back, second 02:45, synced at the first 02:30", At(2026, 10, 25, 2, 45), 2, 30,
       At(2026, 10, 25, 2, 30), false},
      {"fall back, second 02:45, never synced", At(2026, 10, 25, 2, 45), 2, 30, std::nullopt, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(agent::DailyTimeMissed(c.Now, c.Hours, c.Minutes, c.LastSuccess), c.Missed) << c.What;
  }
}

TEST(DailyCatchUpTest, AtWakingOnlyAMinuteThatBeganAfterTheAgentLastLookedWasMissedAsleep) {
  // The Agent last polled at 07:29:50 and the computer slept through 07:30.
  EXPECT_TRUE(agent::DailyTimeMissedSince(At(2026, 3, 10, 7, 29, 50), At(2026, 3, 10, 9, 0), 7, 30, std::nullopt));
  // It polled inside the minute (and made its attempt, failed or not) before sleeping.
  EXPECT_FALSE(agent::DailyTimeMissedSince(At(2026, 3, 10, 7, 30, 10), At(2026, 3, 10, 9, 0), 7, 30, std::nullopt));
  // It slept from the evening before: today's minute passed asleep.
  EXPECT_TRUE(agent::DailyTimeMissedSince(At(2026, 3, 9, 22, 0), At(2026, 3, 10, 9, 0), 7, 30, std::nullopt));
  // ... but the day had its sync already (another run of the Agent that morning).
  EXPECT_FALSE(
      agent::DailyTimeMissedSince(At(2026, 3, 9, 22, 0), At(2026, 3, 10, 9, 0), 7, 30, At(2026, 3, 10, 8, 0)));
  // Woken before the minute.
  EXPECT_FALSE(agent::DailyTimeMissedSince(At(2026, 3, 9, 22, 0), At(2026, 3, 10, 7, 0), 7, 30, std::nullopt));
}

TEST(DailyCatchUpTest, TheStoredDayReadsBackAndAnythingElseIsNoDay) {
  const TLocalDateTime moment = At(2026, 2, 28, 23, 59, 59);
  EXPECT_EQ(agent::FormatSyncDay(moment), "2026-02-28");
  EXPECT_EQ(agent::ParseSyncDay("2026-02-28"), agent::DayOf(moment));
  EXPECT_EQ(agent::ParseSyncDay("2024-02-29"), At(2024, 2, 29, 0, 0));
  for (const char* text : {"", "2026-2-28", "2026-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "20260228",
                           "2026-02-28 ", " 2026-02-28", "2026/02/28", "abcd-ef-gh", "1899-12-30"}) {
    EXPECT_EQ(agent::ParseSyncDay(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace horalink::testing
