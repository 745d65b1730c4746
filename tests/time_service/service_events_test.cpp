// The texts and levels of the events the service and the Agent write, beyond the handler's own test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "product/agent_events.h"
#include "product/event_catalogue.h"
#include "support/fake_event_log.h"
#include "support/fake_windows_time.h"
#include "time_service/service_events.h"

namespace horalink::time_service {
namespace {

using platform::TEventLevel;
using Strings = std::vector<std::string>;

// The wording depends on both the step and the error code: for the pipe, error 5 is told as a name
// another program holds, while 231 is told as a pipe that could not be made.
TEST(ServiceEvents, AFailedStartSaysWhyAndWhetherTheNameOfThePipeIsTaken) {
  const struct {
    TStartStep Step;
    uint32_t Error;
    // An empty system text drops the colon as well, so error 8 ends as "(error 8)" and not "(error
    // 8: )".
    const char* SystemText;
    const char* Why;
  } cases[] = {
      {TStartStep::Pipe, 5, "Access is denied",
       R"(another program holds the name of its pipe \\.\pipe\HoralinkTimeService (error 5: Access is denied))"},
      {TStartStep::Pipe, 231, "All pipe instances are busy",
       R"(its pipe \\.\pipe\HoralinkTimeService could not be made (error 231: All pipe instances are busy))"},
      {TStartStep::StopEvent, 8, "", "its stop event could not be made (error 8)"},
  };
  for (const auto& c : cases) {
    const std::string why = StartFailureReason(c.Step, c.Error, c.SystemText);
    EXPECT_EQ(why, c.Why);
    const platform::TEvent event = StartFailedEvent(why);
    EXPECT_EQ(event.Level, TEventLevel::Error);
    EXPECT_EQ(event.Id, product::events::kServiceStartFailed.Id);
    // The reason is the event's single insertion and goes in unchanged, so the sentence must be
    // complete before StartFailedEvent gets it.
    EXPECT_EQ(event.Strings, Strings {c.Why});
  }
}

// What the service could not learn shows as "-", never as an empty insertion.
TEST(ServiceEvents, AnUnknownCallerAndUnknownTimesShowAsADash) {
  // Only the fields set below are known. With the empty caller, five of the nine insertions come
  // out as dashes, and each still holds its place so that the later ones keep their numbers.
  sync::TSyncResult result;
  result.Outcome = sync::TSyncOutcome::Set;
  result.Server = "ntp1.example";
  result.Port = 123;
  result.OffsetSeconds = 0.004218;
  result.DelaySeconds = 0.018734;
  const platform::TEvent event = ClockSetEvent(TCaller {}, result);
  EXPECT_EQ(event.Level, TEventLevel::Information);
  // The offset carries its sign even when positive, +0.004218, while the delay has none; both show
  // six decimals.
  EXPECT_EQ(event.Strings, (Strings {"-", "-", "ntp1.example", "123", "-", "+0.004218", "0.018734", "-", "-"}));
  // A time that rounds up to the next second, and one in the morning.
  EXPECT_EQ(EventDateTime(EncodeDateTime({2027, 1, 0, 1, 0, 0, 0, 0}) - 0.0001 / kSecondsPerDay),
            "2027-01-01 00:00:00.000");
  // Single digits are padded: month 3 gives "03", hour 7 gives "07" and 9 milliseconds give
  // ".009".
  EXPECT_EQ(EventDateTime(EncodeDateTime({2026, 3, 0, 9, 7, 5, 3, 9})), "2026-03-09 07:05:03.009");
}

// At its start the service writes one warning when Windows' time service
// sets the clock as well, and nothing when it does not.
TEST(ServiceEvents, WindowsTimeThatSyncsIsOneWarningAtTheStart) {
  struct TCase {
    const char* type;
    bool told;
  };
  // NTP takes time from listed servers and NT5DS from the domain, so both set the clock; NoSync
  // does neither.
  const TCase cases[] = {{"NTP", true}, {"NT5DS", true}, {"NoSync", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type);
    testing::FakeWindowsTime windows_time;
    windows_time.State.Installed = true;
    windows_time.State.Type = c.type;
    testing::FakeEventLog log;
    ReportWindowsTime(windows_time, log);
    const std::vector<platform::TEvent> events = log.Events();
    // A wrong count must end the test here, because events[0] is read below.
    ASSERT_EQ(events.size(), c.told ? 1u : 0u);
    if (!c.told) continue;
    EXPECT_EQ(events[0].Id, product::events::kWindowsTimeAlsoSyncs.Id);
    EXPECT_EQ(events[0].Level, platform::TEventLevel::Warning);
    ASSERT_EQ(events[0].Strings.size(), 3u);
    EXPECT_EQ(events[0].Strings[0], c.type);
    // The fake's state is given no servers, and that gap shows as a dash too.
    EXPECT_EQ(events[0].Strings[1], "-") << "no servers read";
  }
}

TEST(AgentEvents, SuccessIsInformationAndFailureAWarning) {
  namespace events = product::events;
  // The offset is in seconds, and -1.5 is written out to six decimals as "-1.500000".
  const platform::TEvent success = events::AgentSyncSucceeded("ntp1.example", "2001:db8::123", -1.5);
  EXPECT_EQ(success.Level, TEventLevel::Information);
  EXPECT_EQ(success.Id, events::kAgentSyncSucceeded.Id);
  EXPECT_EQ(success.Strings, (Strings {"ntp1.example", "2001:db8::123", "-1.500000"}));
  // An empty server name becomes a dash, while the reason passes through as given.
  const platform::TEvent failure = events::AgentSyncFailed("", "no server to ask");
  EXPECT_EQ(failure.Level, TEventLevel::Warning);
  EXPECT_EQ(failure.Id, events::kAgentSyncFailed.Id);
  EXPECT_EQ(failure.Strings, (Strings {"-", "no server to ask"}));
}

}  // namespace
}  // namespace horalink::time_service
