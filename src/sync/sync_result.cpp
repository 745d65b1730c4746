// The English line that says what a synchronisation did.
#include "sync/sync_result.h"

#include <cstdio>

namespace horalink::sync {
namespace {

std::string Seconds(double value, bool with_sign) {
  char text[48];
  std::snprintf(text, sizeof text, with_sign ? "%+.6f s" : "%.6f s", value);
  return text;
}

std::string Figures(const TSyncResult& r) {
  return "offset " + Seconds(r.OffsetSeconds, true) + ", round trip " + Seconds(r.DelaySeconds, false) + ", " +
         std::to_string(r.Samples) + (r.Samples == 1 ? " sample" : " samples");
}

}  // namespace

std::string DescribeOutcome(const TSyncResult& r) {
  switch (r.Outcome) {
    case TSyncOutcome::Set: return "clock set";
    case TSyncOutcome::Measured: return "usable reply";
    case TSyncOutcome::NoServer: return "no server to ask";
    case TSyncOutcome::NoReply: return "no reply";
    case TSyncOutcome::UnusableReply:
      return "unusable reply: " + (r.ErrorText.empty() ? std::string(DescribeVerdict(r.Verdict)) : r.ErrorText);
    case TSyncOutcome::KissOfDeath: return "kiss-o'-death " + r.KissCode;
    case TSyncOutcome::NetworkError: return "network error: " + r.ErrorText;
    case TSyncOutcome::RefusedByService: return "refused by the time service: " + r.RefusalWord;
    case TSyncOutcome::ClockNotSet: return "usable reply, but the clock could not be set";
    case TSyncOutcome::ServiceUnavailable: return "the time service did not answer";
    case TSyncOutcome::AddressRefused: return "refused: the server's address is local to this PC";
    case TSyncOutcome::CorrectionRefused:
      return r.Unconfirmed ? "refused: a correction this large needs a second server to agree"
                           : "refused: the correction is larger than allowed";
    case TSyncOutcome::StepBudgetRefused:
      return "refused: the clock's steps in the last 24 hours would be larger than allowed";
  }
  return "unknown outcome";
}

std::string DescribeResult(const TSyncResult& r) {
  std::string text = r.Server.empty() ? std::string("no server") : r.Server;
  if (!r.Address.empty() && r.Address != r.Server) text += " (" + r.Address + ")";
  text += ": " + DescribeOutcome(r);
  if (r.Usable() || r.Outcome == TSyncOutcome::ClockNotSet || r.Outcome == TSyncOutcome::CorrectionRefused ||
      r.Outcome == TSyncOutcome::StepBudgetRefused) {
    text += "; " + Figures(r);
  }
  return text;
}

}  // namespace horalink::sync
