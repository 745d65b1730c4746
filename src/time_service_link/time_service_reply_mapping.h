// Between a synchronisation's result and the time service's reply: the
// service answers from a result, a program reads the reply back as one.
#pragma once

#include <optional>
#include <string_view>

#include "sntp/sntp_exchange.h"
#include "sync/server_sync.h"
#include "sync/sync_result.h"
#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service_link {

// The reply the service sends for the result of its own synchronisation.
TSyncReply ReplyForResult(const sync::TSyncResult& result);

// The result a program reports for the service's reply to job: OK is Set;
// a kiss is KissOfDeath with its code, so that the caller holds the server
// back; no-reply, unusable-reply (with its check), network-error and
// clock-not-set are those outcomes; every other refusal is RefusedByService
// with its word. No reply, or one that is not the service's, is
// ServiceUnavailable.
sync::TSyncResult ResultForReply(const std::optional<TSyncReply>& reply, const sync::TServerJob& job);

// The wire name of a reply check, and back ("leap-alarm", "origin-mismatch", ...).
std::string_view VerdictWord(TReplyVerdict verdict);
std::optional<TReplyVerdict> VerdictOfWord(std::string_view word);

}  // namespace horalink::time_service_link
