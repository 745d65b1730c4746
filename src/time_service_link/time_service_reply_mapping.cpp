// The table between a result's outcome and the time service's reply words.
#include "time_service_link/time_service_reply_mapping.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/seconds_text.h"

namespace horalink::time_service_link {
namespace {

// Read in both directions, by VerdictWord and VerdictOfWord, and the first match wins, so a
// verdict or word may stand in one row only. The array size must equal the number of rows: a spare
// row would hold an empty word, and VerdictOfWord would then accept a missing detail as a verdict.
// A word must also be a token of at most kMaxDetailBytes, or FormatReply leaves it out.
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

// The refusal a result's word stands for; a word the protocol does not
// know says only that the clock was not set.
TRefusal RefusalOf(std::string_view word) { return RefusalOfWord(word).value_or(TRefusal::ClockNotSet); }

// Every outcome the service refuses names a word of the protocol.
static_assert(std::ranges::all_of(sync::kAllOutcomes, [](sync::TSyncOutcome outcome) {
  // Ok and PassedOn rows are exempt because ReplyForResult never sends their PipeWord. For the
  // other rows a misspelt word would silently become ClockNotSet in RefusalOf, so it stops the
  // build here instead.
  const sync::TOutcomeRow row = sync::RowOf(outcome);
  return row.PipeReply == sync::TPipeReply::Ok || row.PipeReply == sync::TPipeReply::PassedOn ||
         RefusalOfWord(row.PipeWord).has_value();
}));

// Seconds as a refusal's detail, to the microsecond.
std::string SecondsDetail(double seconds) { return platform::SecondsText(seconds, /*with_sign=*/false); }

// A seconds detail read back; 0 when it is none.
double SecondsOfDetail(const std::string& detail) {
  char* end = nullptr;
  const double value = std::strtod(detail.c_str(), &end);
  // The whole text must be a number: "12.5" gives 12.5, while "12.5s", an empty detail and NaN
  // (unequal to itself) give 0.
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

// The outcome's row decides both the refusal word and what goes in the detail. A new outcome
// therefore needs a row, and a new case here only if its detail is of a new kind.
TSyncReply ReplyForResult(const sync::TSyncResult& result) {
  const sync::TOutcomeRow row = sync::RowOf(result.Outcome);
  const TRefusal reason = RefusalOf(row.PipeWord);
  switch (row.PipeReply) {
    case sync::TPipeReply::Ok: {
      TSyncReply reply;
      reply.Ok = true;
      reply.OffsetSeconds = result.OffsetSeconds;
      reply.DelaySeconds = result.DelaySeconds;
      reply.Address = result.Address;
      reply.Samples = result.Samples;
      return reply;
    }
    case sync::TPipeReply::Word:
      return Refused(reason);
    case sync::TPipeReply::VerdictWord:
      return Refused(reason, std::string(VerdictWord(result.Verdict)));
    case sync::TPipeReply::KissCode:
      return Refused(reason, result.KissCode);
    case sync::TPipeReply::Seconds:
      return Refused(reason, SecondsDetail(result.OffsetSeconds));
    case sync::TPipeReply::OwnAddresses:
      // Only the one fixed detail goes on the wire; any other error text is dropped and the
      // refusal goes out with no detail.
      return Refused(reason, result.ErrorText == kOwnAddressesUnreadableDetail ? result.ErrorText : std::string());
    case sync::TPipeReply::PassedOn: {
      // A word passed on as it is.
      const TRefusal passed = RefusalOf(result.RefusalWord);
      // These two refusals carry the offset as their detail, which ResultForReply reads back with
      // SecondsOfDetail. Any other passed-on word goes without a detail.
      const bool offset = passed == TRefusal::TooFar || passed == TRefusal::OverBudget;
      return Refused(passed, offset ? SecondsDetail(result.OffsetSeconds) : std::string());
    }
  }
  return Refused(TRefusal::ClockNotSet);
}

// A case that returns has an outcome of its own. One that breaks ends as RefusedByService with the
// refusal's word, so nothing the service refused is reported as a set clock.
sync::TSyncResult ResultForReply(const std::optional<TSyncReply>& reply, const sync::TServerJob& job) {
  sync::TSyncResult result;
  result.Server = job.Server;
  result.Port = job.Port;
  result.ServersTried = 1;
  if (!reply) {
    result.Outcome = sync::TSyncOutcome::ServiceUnavailable;
    return result;
  }
  if (reply->Ok) {
    result.Outcome = sync::TSyncOutcome::Set;
    result.OffsetSeconds = reply->OffsetSeconds;
    result.DelaySeconds = reply->DelaySeconds;
    result.Address = reply->Address;
    result.Samples = reply->Samples;
    return result;
  }
  switch (reply->Reason) {
    case TRefusal::NoReply:
      result.Outcome = sync::TSyncOutcome::NoReply;
      return result;
    case TRefusal::UnusableReply:
      if (const std::optional<TReplyVerdict> verdict = VerdictOfWord(reply->Detail)) {
        result.Outcome = sync::TSyncOutcome::UnusableReply;
        result.Verdict = *verdict;
        return result;
      }
      break;  // a check this program does not know: the service's word says it
    case TRefusal::KissOfDeath:
      // FormatReply omits a code that is not a valid token, so the detail can be empty; the result
      // then carries the word "kiss-o-death" instead of a code.
      if (!reply->Detail.empty()) {
        result.Outcome = sync::TSyncOutcome::KissOfDeath;
        result.KissCode = reply->Detail;
        return result;
      }
      break;
    case TRefusal::NetworkError:
      result.Outcome = sync::TSyncOutcome::NetworkError;
      result.ErrorText = "the time service could not reach the server";
      return result;
    case TRefusal::ClockNotSet:
      result.Outcome = sync::TSyncOutcome::ClockNotSet;
      return result;
    // A detail of "-90000.25" gives an offset of -90000.25; a missing or unreadable one gives 0,
    // so 0 here does not prove that the clock was right.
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
    case TRefusal::Unidentified:
      break;
  }
  result.Outcome = sync::TSyncOutcome::RefusedByService;
  result.RefusalWord = std::string(RefusalWord(reply->Reason));
  return result;
}

}  // namespace horalink::time_service_link
