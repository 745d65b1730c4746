// The Agent's events: a success as information with server, address and
// offset; a failure as a warning with server and why; an identical failure
// written at most once an hour, a new one at once, and a success forgets them;
// a success written when the state changes and otherwise at most once an hour.
#include <gtest/gtest.h>

#include "agent/event_log_report.h"
#include "product/event_catalogue.h"
#include "support/fake_event_log.h"

namespace horalink::testing {
namespace {

constexpr uint64_t kMinute = 60000;

sync::TSyncResult Result(sync::TSyncOutcome outcome, const std::string& server) {
  sync::TSyncResult result;
  result.Outcome = outcome;
  result.Server = server;
  result.Address = "192.0.2.1";
  result.OffsetSeconds = -0.0042;
  return result;
}

TEST(EventLogReportTest, TextsAndLevels) {
  FakeEventLog log;
  agent::TEventLogReport report(log, [] { return uint64_t {0}; });
  report.Report(Result(sync::TSyncOutcome::Set, "ntp.example"));
  sync::TSyncResult kiss = Result(sync::TSyncOutcome::KissOfDeath, "ntp.example");
  kiss.KissCode = "RATE";
  report.Report(kiss);
  const std::vector<platform::TEvent> events = log.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (platform::TEvent {platform::TEventLevel::Information, product::events::kAgentSyncSucceeded.Id,
                                          {"ntp.example", "192.0.2.1", "-0.004200"}, {}}));
  EXPECT_EQ(events[1], (platform::TEvent {platform::TEventLevel::Warning, product::events::kAgentSyncFailed.Id,
                                          {"ntp.example", "kiss-o'-death RATE"}, {}}));
}

TEST(EventLogReportTest, AnIdenticalFailureIsWrittenOnceAnHour) {
  FakeEventLog log;
  uint64_t now = 0;
  agent::TEventLogReport report(log, [&] { return now; });
  const sync::TSyncResult silent = Result(sync::TSyncOutcome::NoReply, "dead.example");
  // Every 15 s for two hours: at 0 and at 60 minutes only.
  for (now = 0; now < 120 * kMinute; now += 15000) report.Report(silent);
  EXPECT_EQ(log.Events().size(), 2u);
  // Another server, or another reason, is another failure.
  report.Report(Result(sync::TSyncOutcome::NoReply, "other.example"));
  report.Report(Result(sync::TSyncOutcome::NoServer, "dead.example"));
  EXPECT_EQ(log.Events().size(), 4u);
  // After a success the same failure is news again.
  report.Report(Result(sync::TSyncOutcome::Set, "other.example"));
  report.Report(silent);
  EXPECT_EQ(log.Events().size(), 6u);
  EXPECT_EQ(log.Events().back().Level, platform::TEventLevel::Warning);
}

// Successes every 15 s: the first since the start, then one an hour; the
// first after a failure at once, whatever the hour.
TEST(EventLogReportTest, ASuccessIsWrittenWhenTheStateChangesAndOtherwiseOnceAnHour) {
  FakeEventLog log;
  uint64_t now = 5 * kMinute;
  agent::TEventLogReport report(log, [&] { return now; });
  const sync::TSyncResult set = Result(sync::TSyncOutcome::Set, "ntp.example");
  const sync::TSyncResult silent = Result(sync::TSyncOutcome::NoReply, "ntp.example");
  // Each step: minutes since the start, the result, and whether an event is written.
  const struct {
    uint64_t AtMinutes;
    const sync::TSyncResult& Result;
    bool Written;
  } steps[] = {
      {0, set, true},   // the first since the start
      {1, set, false},  // the same state within the hour
      {59, set, false},
      {60, set, true},  // an hour on
      {61, silent, true},
      {62, set, true},  // the first after a failure, within the hour of the last one written
      {63, set, false},
      {64, silent, true},  // a success forgot the failure: news again
      {65, set, true},     // and the state changed back
  };
  const uint64_t start = now;
  size_t written = 0;
  for (const auto& step : steps) {
    now = start + step.AtMinutes * kMinute;
    report.Report(step.Result);
    const size_t count = log.Events().size();
    EXPECT_EQ(count - written, step.Written ? 1u : 0u) << "at minute " << step.AtMinutes;
    written = count;
  }
  // A day of successes every 15 s: one an hour.
  for (now = start + 66 * kMinute; now < start + 66 * kMinute + 24 * 60 * kMinute; now += 15000) report.Report(set);
  EXPECT_EQ(log.Events().size() - written, 24u);
}

}  // namespace
}  // namespace horalink::testing
