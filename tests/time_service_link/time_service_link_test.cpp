// The programs' side of the time service: how long they wait, what they send, and what each reply means.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sync/sample_plan.h"
#include "time_service_link/service_server_sync.h"
#include "time_service_link/time_service_deadline.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service_link/time_service_reply_mapping.h"

namespace horalink::time_service_link {
namespace {

// The sync layer's results and jobs, which the link carries.
using namespace horalink::sync;

// The deadline: the service's worst case for the request (every address it
// may try and every further sample waited for in full at its wait, within
// its floor and cap,
// and the spacing), the longest exchange another program may have started
// with the server (eight samples at the capped wait: 64 s), the lookup's
// cap and five seconds; never more, whatever the timeout asks.
TEST(TimeServiceDeadline, TheServicesWorstCaseAndTheLongestOtherExchange) {
  static_assert(kServiceMaxAddresses == 3 && kSampleSpacingMs == 2000 && kServiceMaxReplyWaitMs == 5000 &&
                kServiceMinReplyWaitMs == 500 && kMaxSamples == 8);
  const struct {
    int TimeoutMs;
    int Samples;
    int64_t ExchangeMs;
  } cases[] = {
      {1000, 1, 3000},            // three addresses, one second each
      {250, 1, 1500},             // below the service's floor: half a second each
      {1, 1, 1500},
      {500, 1, 1500},
      {501, 1, 1503},
      {0, 1, 3000},               // 0 or less waits a second
      {-3, 1, 3000},
      {4999, 1, 14997},
      {5000, 1, 15000},
      {5001, 1, 15000},           // the service's cap
      {2147483647, 1, 15000},
      {1000, 2, 4000 + 2000},     // a further sample: one more wait and the spacing
      {1000, 4, 6000 + 6000},
      {5000, 4, 30000 + 6000},
      {1000, 8, 10000 + 14000},   // a daily sync's eight samples
      {5000, 8, 50000 + 14000},   // the longest of all
      {2147483647, 9, 64000},     // samples beyond the most count as the most
      {1000, 0, 3000},            // and none as one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeServiceExchangeMs(c.TimeoutMs, c.Samples), c.ExchangeMs) << c.TimeoutMs << " " << c.Samples;
    EXPECT_EQ(TimeServiceReplyDeadlineMs(c.TimeoutMs, c.Samples), c.ExchangeMs + 64000 + 10000)
        << c.TimeoutMs << " " << c.Samples;
  }
}

// A service that answers as the test says and keeps every request.
class FakeLocalService final : public platform::ILocalService {
 public:
  bool Installed = true;
  std::optional<std::string> Answer;
  struct TAsked {
    std::string Request;
    size_t MaxReplyBytes = 0;
    int64_t DeadlineMs = 0;
  };
  std::vector<TAsked> Asked;

  bool IsInstalled() override { return Installed; }
  std::optional<std::string> Ask(const std::string& request, size_t max_reply_bytes, int64_t deadline_ms) override {
    Asked.push_back({request, max_reply_bytes, deadline_ms});
    return Answer;
  }
};

TServerJob Job() { return {"ntp1.example.ru", 1123, 2000, 3, true}; }

TEST(TimeServiceLink, SendsTheJobAndWaitsTheDeadline) {
  FakeLocalService service;
  service.Answer = "OK 0.5 0.01 ::1 3\n";
  TServiceServerSync setter(service);
  setter.Synchronise(Job());
  TServerJob no_timeout = Job();
  no_timeout.TimeoutMs = -5;
  setter.Synchronise(no_timeout);
  ASSERT_EQ(service.Asked.size(), 2u);
  EXPECT_EQ(service.Asked[0].Request, "SYNC ntp1.example.ru 1123 2000 3\n");
  EXPECT_EQ(service.Asked[0].MaxReplyBytes, kMaxReplyBytes);
  EXPECT_EQ(service.Asked[0].DeadlineMs, TimeServiceReplyDeadlineMs(2000, 3));
  EXPECT_EQ(service.Asked[1].Request, "SYNC ntp1.example.ru 1123 0 3\n");
  EXPECT_EQ(service.Asked[1].DeadlineMs, TimeServiceReplyDeadlineMs(0, 3));
}

// Each answer, as a program reads it.
TEST(TimeServiceLink, EachReplyMapsToItsOutcome) {
  const struct {
    std::optional<std::string> Answer;
    TSyncOutcome Outcome;
    const char* Word;  // RefusalWord, KissCode or nothing
  } cases[] = {
      {"OK -0.25 0.004 2001:db8::7 3\n", TSyncOutcome::Set, ""},
      {"REFUSED no-reply\n", TSyncOutcome::NoReply, ""},
      {"REFUSED unusable-reply leap-alarm\n", TSyncOutcome::UnusableReply, ""},
      {"REFUSED kiss-o-death RATE\n", TSyncOutcome::KissOfDeath, "RATE"},
      {"REFUSED kiss-o-death DENY\n", TSyncOutcome::KissOfDeath, "DENY"},
      {"REFUSED network-error\n", TSyncOutcome::NetworkError, ""},
      {"REFUSED clock-not-set\n", TSyncOutcome::ClockNotSet, ""},
      {"REFUSED not-allowed\n", TSyncOutcome::RefusedByService, "not-allowed"},
      {"REFUSED local-server\n", TSyncOutcome::RefusedByService, "local-server"},
      {"REFUSED too-far 259200.5\n", TSyncOutcome::RefusedByService, "too-far"},
      {"REFUSED over-budget -72000.5\n", TSyncOutcome::RefusedByService, "over-budget"},
      {"REFUSED busy\n", TSyncOutcome::RefusedByService, "busy"},
      {"REFUSED short-reply\n", TSyncOutcome::RefusedByService, "short-reply"},
      {"REFUSED malformed\n", TSyncOutcome::RefusedByService, "malformed"},
      {"REFUSED too-long\n", TSyncOutcome::RefusedByService, "too-long"},
      {"REFUSED unknown-verb\n", TSyncOutcome::RefusedByService, "unknown-verb"},
      // A check or a kiss this program cannot name: the service's word still says it.
      {"REFUSED unusable-reply some-new-check\n", TSyncOutcome::RefusedByService, "unusable-reply"},
      {"REFUSED kiss-o-death\n", TSyncOutcome::RefusedByService, "kiss-o-death"},
      // Nothing, or nothing the service says.
      {std::nullopt, TSyncOutcome::ServiceUnavailable, ""},
      {"HELLO\n", TSyncOutcome::ServiceUnavailable, ""},
      {"OK 1.0 2.0\n", TSyncOutcome::ServiceUnavailable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer.value_or("(no answer)"));
    FakeLocalService service;
    service.Answer = c.Answer;
    const TSyncResult result = TServiceServerSync(service).Synchronise(Job());
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_EQ(result.Server, "ntp1.example.ru");
    EXPECT_EQ(result.Port, 1123);
    EXPECT_EQ(result.ServersTried, 1);
    EXPECT_EQ(result.KissCode, c.Outcome == TSyncOutcome::KissOfDeath ? c.Word : "");
    EXPECT_EQ(result.RefusalWord, c.Outcome == TSyncOutcome::RefusedByService ? c.Word : "");
  }
}

TEST(TimeServiceLink, TheFiguresComeBackWithTheResult) {
  FakeLocalService service;
  service.Answer = "OK -0.250000125 0.004000001 2001:db8::7 3\n";
  const TSyncResult set = TServiceServerSync(service).Synchronise(Job());
  ASSERT_TRUE(set.ClockSet());
  EXPECT_NEAR(set.OffsetSeconds, -0.250000125, 1e-12);
  EXPECT_NEAR(set.DelaySeconds, 0.004000001, 1e-12);
  EXPECT_EQ(set.Address, "2001:db8::7");
  EXPECT_EQ(set.Samples, 3);

  service.Answer = "REFUSED unusable-reply origin-mismatch\n";
  EXPECT_EQ(TServiceServerSync(service).Synchronise(Job()).Verdict, TReplyVerdict::OriginMismatch);
  service.Answer = "REFUSED too-far -259200.500000\n";
  EXPECT_DOUBLE_EQ(TServiceServerSync(service).Synchronise(Job()).OffsetSeconds, -259200.5);
}

// What cannot go to the service is not sent: a measure-only job (the
// service always sets the clock) and a name the request cannot carry.
TEST(TimeServiceLink, JobsTheServiceCannotRunAreNotSent) {
  FakeLocalService service;
  service.Answer = "OK 0.5 0.01 ::1 1\n";
  TServerJob measure = Job();
  measure.SetClock = false;
  EXPECT_EQ(TServiceServerSync(service).Synchronise(measure).Outcome, TSyncOutcome::ServiceUnavailable);
  TServerJob blank = Job();
  blank.Server = "two words";
  EXPECT_EQ(TServiceServerSync(service).Synchronise(blank).Outcome, TSyncOutcome::NetworkError);
  EXPECT_TRUE(service.Asked.empty());
}

// The service's side of the table: its result, the reply it sends, and
// that the program reads that reply back as the same outcome.
TEST(TimeServiceReplyMapping, ResultsBecomeRepliesThatReadBackAsThemselves) {
  const auto result = [](TSyncOutcome outcome) {
    TSyncResult r;
    r.Outcome = outcome;
    return r;
  };
  TSyncResult set = result(TSyncOutcome::Set);
  set.OffsetSeconds = 0.125;
  set.DelaySeconds = 0.002;
  set.Address = "192.0.2.1";
  set.Samples = 2;
  TSyncResult unusable = result(TSyncOutcome::UnusableReply);
  unusable.Verdict = TReplyVerdict::WrongMode;
  TSyncResult kiss = result(TSyncOutcome::KissOfDeath);
  kiss.KissCode = "RSTR";
  TSyncResult local = result(TSyncOutcome::RefusedByService);
  local.RefusalWord = "local-server";
  TSyncResult far = result(TSyncOutcome::RefusedByService);
  far.RefusalWord = "too-far";
  far.OffsetSeconds = 200000.25;
  TSyncResult over_budget = result(TSyncOutcome::StepBudgetRefused);
  over_budget.OffsetSeconds = -72000.5;
  TSyncResult budget_word = result(TSyncOutcome::RefusedByService);
  budget_word.RefusalWord = "over-budget";
  budget_word.OffsetSeconds = 72000;
  TSyncResult unknown_word = result(TSyncOutcome::RefusedByService);
  unknown_word.RefusalWord = "something-else";
  TSyncResult own_unreadable = result(TSyncOutcome::AddressRefused);
  own_unreadable.ErrorText = kOwnAddressesUnreadableDetail;
  TSyncResult unconfirmed = result(TSyncOutcome::CorrectionRefused);
  unconfirmed.Unconfirmed = true;
  unconfirmed.OffsetSeconds = -3600.5;

  const struct {
    TSyncResult Result;
    const char* Reply;
    TSyncOutcome ReadBack;
  } cases[] = {
      {set, "OK 0.125000000 0.002000000 192.0.2.1 2\n", TSyncOutcome::Set},
      {result(TSyncOutcome::NoReply), "REFUSED no-reply\n", TSyncOutcome::NoReply},
      {unusable, "REFUSED unusable-reply wrong-mode\n", TSyncOutcome::UnusableReply},
      {kiss, "REFUSED kiss-o-death RSTR\n", TSyncOutcome::KissOfDeath},
      {result(TSyncOutcome::NetworkError), "REFUSED network-error\n", TSyncOutcome::NetworkError},
      {result(TSyncOutcome::NoServer), "REFUSED network-error\n", TSyncOutcome::NetworkError},
      {result(TSyncOutcome::ClockNotSet), "REFUSED clock-not-set\n", TSyncOutcome::ClockNotSet},
      {result(TSyncOutcome::Measured), "REFUSED clock-not-set\n", TSyncOutcome::ClockNotSet},
      {local, "REFUSED local-server\n", TSyncOutcome::RefusedByService},
      {far, "REFUSED too-far 200000.250000\n", TSyncOutcome::RefusedByService},
      {over_budget, "REFUSED over-budget -72000.500000\n", TSyncOutcome::RefusedByService},
      {budget_word, "REFUSED over-budget 72000.000000\n", TSyncOutcome::RefusedByService},
      {unknown_word, "REFUSED clock-not-set\n", TSyncOutcome::ClockNotSet},
      {result(TSyncOutcome::ServiceUnavailable), "REFUSED clock-not-set\n", TSyncOutcome::ClockNotSet},
      {result(TSyncOutcome::AddressRefused), "REFUSED local-server\n", TSyncOutcome::RefusedByService},
      {own_unreadable, "REFUSED local-server own-addresses-unreadable\n", TSyncOutcome::RefusedByService},
      {unconfirmed, "REFUSED too-far -3600.500000\n", TSyncOutcome::RefusedByService},
  };
  for (const auto& c : cases) {
    const std::string text = FormatReply(ReplyForResult(c.Result));
    EXPECT_EQ(text, c.Reply);
    const TSyncResult back = ResultForReply(ParseReply(text), Job());
    EXPECT_EQ(back.Outcome, c.ReadBack) << text;
    EXPECT_EQ(back.KissCode, c.Result.KissCode) << text;
  }
}

}  // namespace
}  // namespace horalink::time_service_link
