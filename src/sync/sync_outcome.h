// The outcomes of a synchronisation, and one row of facts for each: its text, its word on the time service's pipe, how the programs treat it.
#pragma once

#include <string_view>

namespace horalink::sync {

enum class TSyncOutcome {
  Set,                // the clock was set from the best sample
  Measured,           // a usable reply; the clock was not to be set (a query only)
  NoServer,           // the list names no server, or every one is held back after a kiss-o'-death
  NoReply,            // no reply within the wait
  UnusableReply,      // a reply failed a check: Verdict says which
  KissOfDeath,        // the server said stop (stratum 0): KissCode says how, e.g. "RATE", "DENY"
  NetworkError,       // the name did not resolve, or a socket failed: ErrorText is the system's text
  RefusedByService,   // the time service refused: RefusalWord is its word
  ClockNotSet,        // a usable reply, but the clock could not be set (no right to, or the call failed)
  ServiceUnavailable, // the time service did not answer in time, or not as itself
  // Made only where limits apply (the time service's own exchange; the
  // latter two also a program setting its own clock):
  AddressRefused,     // every address of the name was one any user of this PC could answer on
  CorrectionRefused,  // the offset exceeds the largest correction allowed (OffsetSeconds says by how much),
                      // or the one a server may make alone without a second one agreeing (Unconfirmed)
  StepBudgetRefused,  // the step would take the steps made in the last 24 hours beyond the
                      // largest correction allowed (OffsetSeconds is the step refused)
};

// What follows an outcome's text in the English description.
enum class TTextDetail {
  None,
  Verdict,      // ": " and the error text, else the failed check's description
  KissCode,     // " " and the kiss code
  ErrorText,    // ": " and the error text
  RefusalWord,  // ": " and the service's word
  Unconfirmed,  // no detail; UnconfirmedText replaces Text when the result is Unconfirmed
};

// How the time service answers the outcome of its own synchronisation.
enum class TPipeReply {
  Ok,            // OK with the figures: the clock was set
  Word,          // the refusal's word alone
  VerdictWord,   // the failed check's word (time_service_reply_mapping.h)
  KissCode,      // the server's kiss code
  Seconds,       // the offset, to the microsecond
  OwnAddresses,  // kOwnAddressesUnreadableDetail when the error text is it, else none
  PassedOn,      // the refusal word the result carries, passed on as it is
};

// What horalink-sync exits with.
enum class TToolExit {
  Usable = 0,    // a usable reply (and, with --set, the clock was set)
  NoUsable = 1,  // no usable reply, or the clock could not be set
  BadUsage = 2,  // bad arguments, or a name that did not resolve or a socket error
};

struct TOutcomeRow {
  // The outcome in English, for a log or a console.
  std::string_view Text {};
  TTextDetail Detail = TTextDetail::None;
  // The text when a CorrectionRefused result is Unconfirmed (TTextDetail::Unconfirmed).
  std::string_view UnconfirmedText {};
  // True when the description goes on with the offset, round trip and samples.
  bool ShowsFigures = false;
  // True when nothing reached a server: no reply, a name that did not
  // resolve, a socket error (the Agent waits for the network's return).
  bool NetworkFailure = false;
  // True when another server of the list cannot do better: a usable reply,
  // or one the clock could not be set from at all. A correction refused as
  // too large does not end it: that server may be the one that is wrong.
  bool EndsTheList = false;
  TToolExit ToolExit = TToolExit::NoUsable;
  // The time service's answer to its own result: OK, or a refusal with this
  // word (one of time_service_protocol.h's) and the detail PipeReply names.
  TPipeReply PipeReply = TPipeReply::Word;
  std::string_view PipeWord {};
};

// The row of outcome. A new outcome is its enumerator above and its row here.
constexpr TOutcomeRow RowOf(TSyncOutcome outcome) {
  using enum TSyncOutcome;
  switch (outcome) {
    case Set:
      return {.Text = "clock set", .ShowsFigures = true, .EndsTheList = true, .ToolExit = TToolExit::Usable,
              .PipeReply = TPipeReply::Ok};
    case Measured:
      // The service sets the clock or says it did not.
      return {.Text = "usable reply", .ShowsFigures = true, .EndsTheList = true, .ToolExit = TToolExit::Usable,
              .PipeWord = "clock-not-set"};
    case NoServer:
      // For the service: the name gave no address to try.
      return {.Text = "no server to ask", .PipeWord = "network-error"};
    case NoReply:
      return {.Text = "no reply", .NetworkFailure = true, .PipeWord = "no-reply"};
    case UnusableReply:
      return {.Text = "unusable reply", .Detail = TTextDetail::Verdict, .PipeReply = TPipeReply::VerdictWord,
              .PipeWord = "unusable-reply"};
    case KissOfDeath:
      return {.Text = "kiss-o'-death", .Detail = TTextDetail::KissCode, .PipeReply = TPipeReply::KissCode,
              .PipeWord = "kiss-o-death"};
    case NetworkError:
      return {.Text = "network error", .Detail = TTextDetail::ErrorText, .NetworkFailure = true,
              .ToolExit = TToolExit::BadUsage, .PipeWord = "network-error"};
    case RefusedByService:
      return {.Text = "refused by the time service", .Detail = TTextDetail::RefusalWord,
              .PipeReply = TPipeReply::PassedOn};
    case ClockNotSet:
      return {.Text = "usable reply, but the clock could not be set", .ShowsFigures = true, .EndsTheList = true,
              .PipeWord = "clock-not-set"};
    case ServiceUnavailable:
      return {.Text = "the time service did not answer", .PipeWord = "clock-not-set"};
    case AddressRefused:
      // Said apart, so the caller and the event tell a fault of this PC from a local server.
      return {.Text = "refused: the server's address is local to this PC", .PipeReply = TPipeReply::OwnAddresses,
              .PipeWord = "local-server"};
    case CorrectionRefused:
      return {.Text = "refused: the correction is larger than allowed", .Detail = TTextDetail::Unconfirmed,
              .UnconfirmedText = "refused: a correction this large needs a second server to agree",
              .ShowsFigures = true, .PipeReply = TPipeReply::Seconds, .PipeWord = "too-far"};
    case StepBudgetRefused:
      return {.Text = "refused: the clock's steps in the last 24 hours would be larger than allowed",
              .ShowsFigures = true, .PipeReply = TPipeReply::Seconds, .PipeWord = "over-budget"};
  }
  return {};
}

// Every outcome, for checks over the whole table.
inline constexpr TSyncOutcome kAllOutcomes[] = {
    TSyncOutcome::Set,          TSyncOutcome::Measured,          TSyncOutcome::NoServer,
    TSyncOutcome::NoReply,      TSyncOutcome::UnusableReply,     TSyncOutcome::KissOfDeath,
    TSyncOutcome::NetworkError, TSyncOutcome::RefusedByService,  TSyncOutcome::ClockNotSet,
    TSyncOutcome::ServiceUnavailable, TSyncOutcome::AddressRefused, TSyncOutcome::CorrectionRefused,
    TSyncOutcome::StepBudgetRefused,
};

}  // namespace horalink::sync
