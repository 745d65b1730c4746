// The Agent's scheduler on its own with explicit times: what an event asks
// for, the back-off, what counts as a network failure, the daily catch-up
// across midnight and daylight-saving days, and the stored day of the last
// successful sync.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/daily_catch_up.h"
#include "agent/scheduler.h"
#include "platform/date_time.h"

namespace horalink::testing {
namespace {

using agent::TAttemptFailure;
using agent::TEvent;
using agent::TMoment;
using agent::TScheduleEvent;
using agent::TScheduleMode;
using agent::TScheduler;
using agent::TScheduleSettings;

constexpr uint32_t kSecond = 1000;
constexpr uint64_t kNow = 100000000;  // an arbitrary moment of the tick count, a day in

sync::TSyncResult ResultOf(TAttemptFailure failure) {
  sync::TSyncResult result;
  result.Outcome = failure == TAttemptFailure::None      ? sync::TSyncOutcome::Set
                   : failure == TAttemptFailure::Network ? sync::TSyncOutcome::NoReply
                                                         : sync::TSyncOutcome::UnusableReply;
  return result;
}

// The history before the event is real: the start of the mode, with its
// start-up attempt when it has one (mode 4 started with /onstart and mode 3
// started inside its minute when a last attempt is given), ended with the
// case's outcome.
TEST(SchedulerTest, WhatAnEventAsksForByModeTimeSinceTheLastAttemptAndItsOutcome) {
  struct TCase {
    int32_t Mode;
    TScheduleEvent Event;
    std::optional<uint64_t> SinceLastAttemptMs;  // nothing: no attempt yet
    TAttemptFailure LastOutcome;
    std::optional<uint32_t> DelayMs;
  };
  constexpr auto kResume = TScheduleEvent::Resume;
  constexpr auto kNetwork = TScheduleEvent::NetworkBack;
  constexpr auto kNone = TAttemptFailure::None;
  constexpr auto kNet = TAttemptFailure::Network;
  constexpr auto kOther = TAttemptFailure::Other;
  const std::optional<uint32_t> never;
  const TCase cases[] = {
      // Waking: modes 1, 2 and 4 whatever came before; mode 3 only for a
      // day whose minute passed unseen with no sync; 0 and others never.
      {0, kResume, std::nullopt, kNone, never},
      {1, kResume, 3600 * kSecond, kNone, agent::kResumeSettleMs},
      {1, kResume, 1 * kSecond, kNet, 14 * kSecond},  // 15 s after the last attempt began
      {2, kResume, 3600 * kSecond, kNone, agent::kResumeSettleMs},
      {3, kResume, 3600 * kSecond, kNone, never},  // the day's minute had its sync
      {3, kResume, 3600 * kSecond, kNet, never},   // ... or its attempt, seen awake
      {3, kResume, std::nullopt, kNone, agent::kResumeSettleMs},  // started at 06:00, woken at 09:00
      {4, kResume, std::nullopt, kNone, agent::kResumeSettleMs},
      {5, kResume, std::nullopt, kNone, never},
      {-1, kResume, std::nullopt, kNone, never},
      // The network back: only after a failure for the network, in modes 1 to 4.
      {1, kNetwork, 3600 * kSecond, kNone, never},
      {1, kNetwork, 3600 * kSecond, kOther, never},
      {1, kNetwork, 3600 * kSecond, kNet, agent::kNetworkSettleMs},
      {2, kNetwork, 60 * kSecond, kNet, agent::kNetworkSettleMs},
      {3, kNetwork, 60 * kSecond, kNet, agent::kNetworkSettleMs},
      {4, kNetwork, 60 * kSecond, kNet, agent::kNetworkSettleMs},
      {0, kNetwork, std::nullopt, kNone, never},
      {7, kNetwork, std::nullopt, kNone, never},
      {3, kNetwork, std::nullopt, kNone, never},
      // ... and never sooner than 15 s after the last attempt began.
      {1, kNetwork, 0, kNet, 15 * kSecond},
      {1, kNetwork, 5 * kSecond, kNet, 10 * kSecond},
      {1, kNetwork, 12 * kSecond, kNet, agent::kNetworkSettleMs},
      {4, kNetwork, 14 * kSecond, kNet, agent::kNetworkSettleMs},
  };
  // 2026-03-10, daily minute 07:30; the event at 09:00.
  const TLocalDateTime six = 46091.25;
  const TLocalDateTime in_the_minute = 46091.0 + (7 * 3600 + 30 * 60 + 10) / 86400.0;
  const TLocalDateTime nine = 46091.375;
  for (const TCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + (c.Event == kResume ? " resume" : " network") + " after " +
                 (c.SinceLastAttemptMs ? std::to_string(*c.SinceLastAttemptMs) : "none"));
    TScheduleSettings settings;
    settings.Mode = agent::ScheduleModeOf(c.Mode);
    settings.IntervalMs = 600 * kSecond;
    settings.SyncHours = 7;
    settings.SyncMinutes = 30;
    TScheduler scheduler;
    const uint64_t started_ms = c.SinceLastAttemptMs ? kNow - *c.SinceLastAttemptMs : kNow - 3 * 3600 * kSecond;
    const TMoment started{started_ms, c.SinceLastAttemptMs && c.Mode == 3 ? in_the_minute : six};
    const bool attempted = scheduler.Handle(TEvent{.Kind = TScheduleEvent::Start,
                                                   .Now = started,
                                                   .Settings = &settings,
                                                   .StartedAtLogon = c.SinceLastAttemptMs.has_value()});
    ASSERT_EQ(attempted, c.SinceLastAttemptMs.has_value() || c.Mode == 1 || c.Mode == 2);
    if (attempted) {
      const sync::TSyncResult result = ResultOf(c.LastOutcome);
      scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptEnded, .Now = started, .Result = &result});
    }
    scheduler.Handle(TEvent{.Kind = c.Event, .Now = TMoment{kNow, nine}, .Settings = &settings});
    const std::optional<uint64_t> due = scheduler.EventDueAt();
    EXPECT_EQ(due ? std::optional<uint32_t>(static_cast<uint32_t>(*due - kNow)) : std::nullopt, c.DelayMs);
    // The interval and hourly modes' own timer waits for that attempt.
    if (due) {
      EXPECT_FALSE(scheduler.RepeatDueAt());
    }
  }
}

TEST(SchedulerTest, BackOffDoublesUntilAtLeast1024SecondsAndASuccessResetsIt) {
  struct TCase {
    uint32_t PeriodMs;
    std::vector<uint32_t> WaitsAfterEachFailure;
  };
  const TCase cases[] = {
      {15 * kSecond, {15, 30, 60, 120, 240, 480, 960, 1920, 1920, 1920}},
      {600 * kSecond, {600, 1200, 1200}},
      {1024 * kSecond, {1024, 1024}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.PeriodMs);
    TScheduleSettings settings;
    settings.Mode = TScheduleMode::Interval;
    settings.IntervalMs = c.PeriodMs;
    TScheduler scheduler;
    uint64_t now = 0;
    ASSERT_TRUE(scheduler.Handle(TEvent{.Kind = TScheduleEvent::Start, .Now = {now, 46000.5}, .Settings = &settings}));
    for (size_t i = 0; i < c.WaitsAfterEachFailure.size(); ++i) {
      const sync::TSyncResult failed = ResultOf(i % 2 == 0 ? TAttemptFailure::Network : TAttemptFailure::Other);
      scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptEnded, .Now = {now, 46000.5}, .Result = &failed});
      ASSERT_TRUE(scheduler.RepeatDueAt());
      EXPECT_EQ(*scheduler.RepeatDueAt() - now, c.WaitsAfterEachFailure[i] * uint64_t {kSecond}) << "after failure " << i + 1;
      now = *scheduler.RepeatDueAt();
      ASSERT_TRUE(scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptDue, .Now = {now, 46000.5}}));
    }
    const sync::TSyncResult set = ResultOf(TAttemptFailure::None);
    scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptEnded, .Now = {now, 46000.5}, .Result = &set});
    EXPECT_EQ(*scheduler.RepeatDueAt() - now, c.PeriodMs);
    EXPECT_EQ(scheduler.ConsecutiveFailures(), 0);
  }
  // The hourly mode already waits longer than the back-off reaches.
  TScheduleSettings hourly;
  hourly.Mode = TScheduleMode::Hourly;
  TScheduler scheduler;
  ASSERT_TRUE(scheduler.Handle(TEvent{.Kind = TScheduleEvent::Start, .Now = {0, 46000.5}, .Settings = &hourly}));
  const sync::TSyncResult failed = ResultOf(TAttemptFailure::Network);
  for (int i = 0; i < 3; ++i) {
    scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptEnded, .Now = {0, 46000.5}, .Result = &failed});
    EXPECT_EQ(scheduler.RepeatWait(), 3600 * kSecond);
  }
}

TEST(SchedulerTest, OnlyFailuresThatReachedNoServerCountAsTheNetwork) {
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

// The scheduler on virtual time, as the tray window drives it: each due
// attempt or poll is told at its moment, and each attempt ends after
// AttemptMs with the outcome Outcome gives for it.
struct TVirtualRun {
  TScheduleSettings Settings;
  TLocalDateTime Start = 46000.5;  // 2025-12-09 12:00
  uint64_t AttemptMs = 0;
  std::function<TAttemptFailure(size_t attempt)> Outcome = [](size_t) { return TAttemptFailure::None; };
  TScheduler Scheduler;
  uint64_t Now = 0;
  std::vector<uint64_t> Attempts;

  TMoment At(uint64_t ms) const { return TMoment{ms, Start + static_cast<double>(ms) / 86400000.0}; }
  void Attempt() {
    Attempts.push_back(Now);
    const sync::TSyncResult result = ResultOf(Outcome(Attempts.size() - 1));
    Now += AttemptMs;
    if (Scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptEnded, .Now = At(Now), .Result = &result})) Attempt();
  }
  void Tell(TScheduleEvent kind) {
    if (Scheduler.Handle(TEvent{.Kind = kind, .Now = At(Now), .Settings = &Settings})) Attempt();
  }
  void RunUntil(uint64_t end) {
    for (;;) {
      const std::optional<uint64_t> attempt = Scheduler.NextAttemptAt();
      const std::optional<uint64_t> poll = Scheduler.NextPollAt();
      const uint64_t next = std::min(attempt.value_or(UINT64_MAX), poll.value_or(UINT64_MAX));
      if (next > end) break;
      Now = std::max(Now, next);
      Tell(attempt == next ? TScheduleEvent::AttemptDue : TScheduleEvent::PollTick);
    }
    Now = std::max(Now, end);
  }
};

TEST(SchedulerTest, TheIntervalCountsFromTheEndOfEachAttempt) {
  TVirtualRun run;
  run.Settings.Mode = TScheduleMode::Interval;
  run.Settings.IntervalMs = 600 * kSecond;
  run.AttemptMs = 5 * kSecond;  // the server answers slowly
  run.Tell(TScheduleEvent::Start);
  run.RunUntil(3 * 605 * kSecond);
  EXPECT_EQ(run.Attempts, (std::vector<uint64_t> {0, 605 * kSecond, 1210 * kSecond, 1815 * kSecond}));
}

TEST(SchedulerTest, FailuresStretchTheIntervalUntilASuccessBringsItBack) {
  TVirtualRun run;
  run.Settings.Mode = TScheduleMode::Interval;
  run.Settings.IntervalMs = 15 * kSecond;
  run.AttemptMs = 300;  // each failure waits out its reply timeout
  run.Outcome = [](size_t attempt) { return attempt < 4 ? TAttemptFailure::Network : TAttemptFailure::None; };
  run.Tell(TScheduleEvent::Start);
  run.RunUntil(250 * kSecond);
  // Waits of 15, 30 and 60 s after the ends of the failures, then 120 s to
  // the success, then the period again.
  EXPECT_EQ(run.Attempts, (std::vector<uint64_t> {0, 15300, 45600, 105900, 226200, 241500}));
}

TEST(SchedulerTest, AnAttemptAskedForWhileOneRunsComesRightAfterIt) {
  TVirtualRun run;
  run.Settings.Mode = TScheduleMode::AtLogon;
  run.AttemptMs = 40 * kSecond;  // a long wait on a silent server list
  run.Outcome = [](size_t) { return TAttemptFailure::Network; };
  // Started at logon: the attempt begins; the computer is woken meanwhile
  // (a message any program can post), and its attempt is due 15 s after
  // the first began, while that one still runs.
  ASSERT_TRUE(run.Scheduler.Handle(TEvent{.Kind = TScheduleEvent::Start, .Now = run.At(0), .Settings = &run.Settings,
                                          .StartedAtLogon = true}));
  run.Scheduler.Handle(TEvent{.Kind = TScheduleEvent::Resume, .Now = run.At(1000), .Settings = &run.Settings});
  EXPECT_EQ(run.Scheduler.EventDueAt(), 15 * kSecond);
  EXPECT_FALSE(run.Scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptDue, .Now = run.At(15 * kSecond)}));
  EXPECT_TRUE(run.Scheduler.AttemptRunning());
  const sync::TSyncResult failed = ResultOf(TAttemptFailure::Network);
  EXPECT_TRUE(run.Scheduler.Handle(TEvent{.Kind = TScheduleEvent::AttemptEnded, .Now = run.At(40 * kSecond), .Result = &failed}));
  EXPECT_TRUE(run.Scheduler.AttemptRunning());
  EXPECT_FALSE(run.Scheduler.NextAttemptAt());
}

TEST(SchedulerTest, TheDailyPollSyncsInItsMinuteAndThenPollsAMinuteLongerUntilTheMinuteIsOver) {
  TVirtualRun run;
  run.Settings.Mode = TScheduleMode::Daily;
  run.Settings.SyncHours = 7;
  run.Settings.SyncMinutes = 30;
  run.Start = 46000.0 + (7 * 3600 + 30 * 60 + 40) / 86400.0;  // 07:30:40
  run.Tell(TScheduleEvent::Start);
  EXPECT_EQ(run.Attempts, (std::vector<uint64_t> {0}));
  EXPECT_EQ(run.Scheduler.PollInterval(), 80000u);
  EXPECT_EQ(run.Scheduler.NextPollAt(), 80000u);
  run.RunUntil(80 * kSecond);  // 07:32:00, minute 32
  EXPECT_EQ(run.Scheduler.PollInterval(), 20000u);
  run.RunUntil(86400 * uint64_t {kSecond});
  EXPECT_EQ(run.Attempts.size(), 2u);  // the next day's 07:30 once
  EXPECT_EQ(agent::ScheduleModeOf(3), TScheduleMode::Daily);
}

TEST(SchedulerTest, SyncMethodDigitsAndTheirModes) {
  const std::pair<int32_t, TScheduleMode> cases[] = {
      {0, TScheduleMode::Manual}, {1, TScheduleMode::Interval}, {2, TScheduleMode::Hourly},
      {3, TScheduleMode::Daily},  {4, TScheduleMode::AtLogon},  {5, TScheduleMode::Manual},
      {-1, TScheduleMode::Manual}};
  for (const auto& [digit, mode] : cases) EXPECT_EQ(agent::ScheduleModeOf(digit), mode) << digit;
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
