// The table between a result's outcome and the time service's reply words.
#include "sync/time_service_reply_mapping.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace horalink::sync {
namespace {

constexpr std::array<std::pair<TReplyVerdict, std::string_view>, 6> kVerdictWords {{
    {TReplyVerdict::LeapAlarm, "leap-alarm"},
    {TReplyVerdict::ZeroTransmit, "zero-transmit"},
    {TReplyVerdict::BadStratum, "bad-stratum"},
    {TReplyVerdict::WrongMode, "wrong-mode"},
    {TReplyVerdict::OriginMismatch, "origin-mismatch"},
    {TReplyVerdict::BeforeFloor, "before-build-time"},
}};

TSyncReply Refused(TRefusal reason, std::string detail = {}) {
  TSyncReply reply;
  reply.Reason = reason;
  reply.Detail = std::move(detail);
  return reply;
}

// The refusal a setter's own refusal word stands for; a word the protocol
// does not know says only that the clock was not set.
TRefusal RefusalOfWord(std::string_view word) {
  for (int i = 0; i <= static_cast<int>(TRefusal::Busy); ++i) {
    const auto reason = static_cast<TRefusal>(i);
    if (RefusalWord(reason) == word) return reason;
  }
  return TRefusal::ClockNotSet;
}

// Seconds as a refusal's detail, to the microsecond.
std::string SecondsDetail(double seconds) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6f", seconds);
  return text;
}

// A seconds detail read back; 0 when it is none.
double SecondsOfDetail(const std::string& detail) {
  char* end = nullptr;
  const double value = std::strtod(detail.c_str(), &end);
  return end != detail.c_str() && *end == '\0' && value == value ? value : 0.0;
}

}  // namespace

std::string_view VerdictWord(TReplyVerdict verdict) {
  for (const auto& [known, word] : kVerdictWords) {
    if (known == verdict) return word;
  }
  return "";
}

std::optional<TReplyVerdict> VerdictOfWord(std::string_view word) {
  for (const auto& [verdict, known] : kVerdictWords) {
    if (known == word) return verdict;
  }
  return std::nullopt;
}

TSyncReply ReplyForResult(const TSyncResult& result) {
  switch (result.Outcome) {
    case TSyncOutcome::Set: {
      TSyncReply reply;
      reply.Ok = true;
      reply.OffsetSeconds = result.OffsetSeconds;
      reply.DelaySeconds = result.DelaySeconds;
      reply.Address = result.Address;
      reply.Samples = result.Samples;
      return reply;
    }
    case TSyncOutcome::NoReply:
      return Refused(TRefusal::NoReply);
    case TSyncOutcome::UnusableReply:
      return Refused(TRefusal::UnusableReply, std::string(VerdictWord(result.Verdict)));
    case TSyncOutcome::KissOfDeath:
      return Refused(TRefusal::KissOfDeath, result.KissCode);
    case TSyncOutcome::NoServer:  // the name gave no address to try
    case TSyncOutcome::NetworkError:
      return Refused(TRefusal::NetworkError);
    case TSyncOutcome::AddressRefused:
      // Said apart, so the caller and the event tell a fault of this PC from a local server.
      return Refused(TRefusal::LocalServer,
                     result.ErrorText == kOwnAddressesUnreadableDetail ? result.ErrorText : std::string());
    case TSyncOutcome::CorrectionRefused:
      return Refused(TRefusal::TooFar, SecondsDetail(result.OffsetSeconds));
    case TSyncOutcome::StepBudgetRefused:
      return Refused(TRefusal::OverBudget, SecondsDetail(result.OffsetSeconds));
    case TSyncOutcome::RefusedByService: {
      // A word passed on as it is.
      const TRefusal reason = RefusalOfWord(result.RefusalWord);
      const bool offset = reason == TRefusal::TooFar || reason == TRefusal::OverBudget;
      return Refused(reason, offset ? SecondsDetail(result.OffsetSeconds) : std::string());
    }
    case TSyncOutcome::Measured:  // the service sets the clock or says it did not
    case TSyncOutcome::ClockNotSet:
    case TSyncOutcome::ServiceUnavailable:
      break;
  }
  return Refused(TRefusal::ClockNotSet);
}

TSyncResult ResultForReply(const std::optional<TSyncReply>& reply, const TServerJob& job) {
  TSyncResult result;
  result.Server = job.Server;
  result.Port = job.Port;
  result.ServersTried = 1;
  if (!reply) {
    result.Outcome = TSyncOutcome::ServiceUnavailable;
    return result;
  }
  if (reply->Ok) {
    result.Outcome = TSyncOutcome::Set;
    result.OffsetSeconds = reply->OffsetSeconds;
    result.DelaySeconds = reply->DelaySeconds;
    result.Address = reply->Address;
    result.Samples = reply->Samples;
    return result;
  }
  switch (reply->Reason) {
    case TRefusal::NoReply:
      result.Outcome = TSyncOutcome::NoReply;
      return result;
    case TRefusal::UnusableReply:
      if (const std::optional<TReplyVerdict> verdict = VerdictOfWord(reply->Detail)) {
        result.Outcome = TSyncOutcome::UnusableReply;
        result.Verdict = *verdict;
        return result;
      }
      break;  // a check this program does not know: the service's word says it
    case TRefusal::KissOfDeath:
      if (!reply->Detail.empty()) {
        result.Outcome = TSyncOutcome::KissOfDeath;
        result.KissCode = reply->Detail;
        return result;
      }
      break;
    case TRefusal::NetworkError:
      result.Outcome = TSyncOutcome::NetworkError;
      result.ErrorText = "the time service could not reach the server";
      return result;
    case TRefusal::ClockNotSet:
      result.Outcome = TSyncOutcome::ClockNotSet;
      return result;
    case TRefusal::TooFar:
    case TRefusal::OverBudget:
      // The step refused, so that the program's log shows it.
      result.OffsetSeconds = SecondsOfDetail(reply->Detail);
      break;
    case TRefusal::TooLong:
    case TRefusal::Malformed:
    case TRefusal::UnknownVerb:
    case TRefusal::NotAllowed:
    case TRefusal::ShortReply:
    case TRefusal::LocalServer:
    case TRefusal::Busy:
      break;
  }
  result.Outcome = TSyncOutcome::RefusedByService;
  result.RefusalWord = std::string(RefusalWord(reply->Reason));
  return result;
}

}  // namespace horalink::sync
