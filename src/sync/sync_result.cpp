// The English line that says what a synchronisation did.
#include "sync/sync_result.h"

#include "platform/seconds_text.h"

namespace horalink::sync {
namespace {

// Builds the English line from the row of the result's outcome: the row gives the base text, names
// the field of the result that follows it and says whether the figures close the line.
// DescribeResult puts the server and address in front of what DescribeOutcome returns.
std::string Seconds(double value, bool with_sign) { return platform::SecondsText(value, with_sign) + " s"; }

std::string Figures(const TSyncResult& r) {
  return "offset " + Seconds(r.OffsetSeconds, true) + ", round trip " + Seconds(r.DelaySeconds, false) + ", " +
         std::to_string(r.Samples) + (r.Samples == 1 ? " sample" : " samples");
}

}  // namespace

std::string DescribeOutcome(const TSyncResult& r) {
  const TOutcomeRow row = RowOf(r.Outcome);
  const std::string text(row.Text);
  switch (row.Detail) {
    case TTextDetail::None: return text;
    case TTextDetail::Verdict:
      // An error text, when the result carries one, is shown instead of the verdict's description.
      return text + ": " + (r.ErrorText.empty() ? std::string(DescribeVerdict(r.Verdict)) : r.ErrorText);
    case TTextDetail::KissCode: return text + " " + r.KissCode;
    case TTextDetail::ErrorText: return text + ": " + r.ErrorText;
    case TTextDetail::RefusalWord: return text + ": " + r.RefusalWord;
    case TTextDetail::Unconfirmed: return r.Unconfirmed ? std::string(row.UnconfirmedText) : text;
  }
  return text;
}

std::string DescribeResult(const TSyncResult& r) {
  std::string text = r.Server.empty() ? std::string("no server") : r.Server;
  // A server listed as an address would otherwise appear twice, as in "::1 (::1)".
  if (!r.Address.empty() && r.Address != r.Server) text += " (" + r.Address + ")";
  text += ": " + DescribeOutcome(r);
  if (RowOf(r.Outcome).ShowsFigures) text += "; " + Figures(r);
  return text;
}

}  // namespace horalink::sync
