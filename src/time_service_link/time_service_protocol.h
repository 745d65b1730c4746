// The time service's names and its one request and reply on the local pipe:
// "SYNC <host> <port> <timeout ms> <samples>\n" asks for one synchronisation
// with a server; "OK <offset s> <delay s> <address> <samples>\n" or
// "REFUSED <word> [<detail>]\n" answers it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/time_server_rules.h"
#include "product/product_info.h"
#include "sync/sample_plan.h"

namespace horalink::time_service_link {

// The service as the service manager knows it, and the local pipe it answers on.
using product::kTimeServiceDisplayName;
using product::kTimeServiceName;
using product::kTimeServicePipeName;
// The machine policy: under HKEY_LOCAL_MACHINE, a REG_SZ listing the servers
// the service may be asked to use (see time_service_policy.h).
using product::kTimeServicePolicyKey;
// Group policy's key for the same values, under HKEY_LOCAL_MACHINE: a value
// there wins over the same value in kTimeServicePolicyKey.
inline constexpr char kTimeServiceGroupPolicyKey[] = R"(SOFTWARE\Policies\Horalink)";
inline constexpr char kAllowedServersValue[] = "AllowedServers";
// REG_DWORD in the same key: 1 lets the service use a server whose address is
// loopback, link-local, unspecified, multicast, broadcast or one of this PC's
// own (a lab or a test); missing or anything else refuses them.
inline constexpr char kAllowLocalServersValue[] = "AllowLocalServers";
// REG_DWORD in the same key: the largest correction in seconds the service
// makes to the clock; 0 means no bound; missing means kDefaultMaxCorrectionSeconds.
inline constexpr char kMaxCorrectionSecondsValue[] = "MaxCorrectionSeconds";
inline constexpr unsigned long kDefaultMaxCorrectionSeconds = 48UL * 3600UL;
// REG_DWORD in the same key: the largest correction in seconds the service
// makes from one server alone; a larger one needs a second source to agree
// within a second (another address of the name, or another entry of
// AllowedServers), unless the clock reads before the program's build; 0
// means any; missing means kDefaultMaxUnconfirmedCorrectionSeconds (step_agreement.h).
inline constexpr char kMaxUnconfirmedCorrectionSecondsValue[] = "MaxUnconfirmedCorrectionSeconds";
// The detail of a busy refusal while the rate limit holds after another
// caller's exchange with the address, which failed: that failure is not this
// caller's, and no new exchange may start yet.
inline constexpr char kRecentlyAskedDetail[] = "recently-asked";
// The detail of a local-server refusal when this PC's own addresses could
// not be read, so that any address might be one of them.
inline constexpr char kOwnAddressesUnreadableDetail[] = "own-addresses-unreadable";

// The port an allowed-list entry without a port allows.
using platform::kStandardNtpPort;

// The longest the service waits for a server's name to resolve; a lookup
// still running then is abandoned and the request refused as a network error.
inline constexpr int kServiceMaxLookupMs = 5000;

// The longest the service waits for one reply from a server, whatever the
// caller asks (a timeout of 0 or less waits kDefaultExchangeWaitMs), and the
// shortest: a shorter timeout is raised to it, so that no caller can make a
// server that answers in time look silent (see ServiceReplyWaitMs).
inline constexpr int kServiceMaxReplyWaitMs = 5000;
inline constexpr int kServiceMinReplyWaitMs = 500;
inline constexpr int kDefaultExchangeWaitMs = 1000;
// The most addresses of one server name the service tries for a request:
// as many as any synchronisation tries.
inline constexpr int kServiceMaxAddresses = sync::kMaxAddressesPerServer;

// The longest request and reply, line end included; a longer request is refused unread.
inline constexpr size_t kMaxRequestBytes = 300;
inline constexpr size_t kMaxReplyBytes = 192;
// The longest host name a request carries.
inline constexpr size_t kMaxHostBytes = 255;
// The longest detail of a refusal, and of the address text of an OK.
inline constexpr size_t kMaxDetailBytes = 32;
inline constexpr size_t kMaxAddressBytes = 64;

// One request: synchronise the clock with this server.
struct TSyncRequest {
  std::string Host;    // 1..255 characters from '!' to '~' (an IPv6 literal may be bracketed)
  int Port = kStandardNtpPort;  // 1..65535
  int TimeoutMs = 0;   // 0..2147483647, the wait for each reply as the caller asks it
  int Samples = 1;     // 1..sync::kMaxSamples
};

enum class TRequestStatus { Good, TooLong, Malformed, UnknownVerb };

struct TParsedRequest {
  TRequestStatus Status = TRequestStatus::Malformed;
  TSyncRequest Request;  // meaningful when Status is Good
};

// Reads one request as received (its line end included). The form without
// samples reads as one sample.
TParsedRequest ParseRequest(std::string_view text);

// The request's text; nothing when a field cannot be carried (a host that is
// empty, too long or has a blank or a character outside printable ASCII; a
// port, timeout or sample count out of range).
std::optional<std::string> FormatRequest(const TSyncRequest& request);

// Why the service did not set the clock; each has one word on the wire.
enum class TRefusal {
  TooLong,        // "too-long"
  Malformed,      // "malformed"
  UnknownVerb,    // "unknown-verb"
  NotAllowed,     // "not-allowed": the server is not on the machine's list
  NoReply,        // "no-reply"
  ShortReply,     // "short-reply"
  UnusableReply,  // "unusable-reply": the detail names the check that failed
  ClockNotSet,    // "clock-not-set"
  NetworkError,   // "network-error": the name did not resolve or the socket failed
  LocalServer,    // "local-server": the name resolves to an address of this PC,
                  // loopback, link-local, unspecified, multicast or broadcast
                  // (or an IPv6 one carrying such an IPv4 address), and
                  // AllowLocalServers is not set; the detail
                  // kOwnAddressesUnreadableDetail when this PC's addresses
                  // could not be read, which refuses every address
  TooFar,         // "too-far": the correction exceeds MaxCorrectionSeconds,
                  // or MaxUnconfirmedCorrectionSeconds with no second source
                  // agreeing; the detail is the offset in seconds
  KissOfDeath,    // "kiss-o-death": the server said stop; the detail is its code
  OverBudget,     // "over-budget": the step would take the sum of the steps the
                  // service made in the last 24 hours beyond MaxCorrectionSeconds;
                  // the detail is the offset in seconds
  Busy,           // "busy": a request of the same caller is still being answered;
                  // the detail kRecentlyAskedDetail: another caller's exchange
                  // with the server's address failed moments ago, and the rate
                  // limit lets none start yet
  Unidentified,   // "unidentified": the service could not read the caller's
                  // user (a client that connected anonymously)
};

// One reply: the clock was set, or why not.
struct TSyncReply {
  bool Ok = false;
  // For OK: the best sample's offset and round-trip delay in seconds, the
  // address that answered (as FormatAddress writes it) and the usable samples.
  double OffsetSeconds = 0;
  double DelaySeconds = 0;
  std::string Address;
  int Samples = 0;
  // For a refusal: why, and a detail (printable ASCII, no blank, at most
  // kMaxDetailBytes; may be empty).
  TRefusal Reason = TRefusal::Malformed;
  std::string Detail;
};

// The reply's text, at most kMaxReplyBytes: figures beyond a century are
// clamped, a detail or address that cannot be carried is left out.
std::string FormatReply(const TSyncReply& reply);

// Reads one reply as received; nothing when it is not a reply of this protocol.
std::optional<TSyncReply> ParseReply(std::string_view text);

// Each refusal and its word on the wire.
inline constexpr std::array<std::pair<TRefusal, std::string_view>, 15> kRefusalWords {{
    {TRefusal::TooLong, "too-long"},
    {TRefusal::Malformed, "malformed"},
    {TRefusal::UnknownVerb, "unknown-verb"},
    {TRefusal::NotAllowed, "not-allowed"},
    {TRefusal::NoReply, "no-reply"},
    {TRefusal::ShortReply, "short-reply"},
    {TRefusal::UnusableReply, "unusable-reply"},
    {TRefusal::ClockNotSet, "clock-not-set"},
    {TRefusal::NetworkError, "network-error"},
    {TRefusal::LocalServer, "local-server"},
    {TRefusal::TooFar, "too-far"},
    {TRefusal::KissOfDeath, "kiss-o-death"},
    {TRefusal::OverBudget, "over-budget"},
    {TRefusal::Busy, "busy"},
    {TRefusal::Unidentified, "unidentified"},
}};

// The wire word of a refusal.
std::string_view RefusalWord(TRefusal reason);

// The refusal a word stands for; nothing for a word the protocol does not know.
constexpr std::optional<TRefusal> RefusalOfWord(std::string_view word) {
  for (const auto& [refusal, known] : kRefusalWords) {
    if (known == word) return refusal;
  }
  return std::nullopt;
}

}  // namespace horalink::time_service_link
