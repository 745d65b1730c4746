// The time service's request and reply texts.
#include "platform/time_service_protocol.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace horalink::platform {
namespace {

// Turns sync requests and replies into single lines of text and back, each ended by a line feed,
// with fields separated by one blank. The parsers peel fields off the front with TakeField and
// check each strictly, so a text that departs from the format is rejected rather than half read.
// This table serves both directions for refusals: RefusalWord looks up the word, ParseReply the
// reason. A reason without a row would be sent as "malformed".
constexpr std::array<std::pair<TRefusal, std::string_view>, 11> kRefusalWords {{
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
}};

// Printable ASCII without the blank: a host can then contain neither the field separator nor the
// final line feed.
bool IsHostCharacter(char c) { return c >= '!' && c <= '~'; }

bool IsValidHost(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostBytes) return false;
  for (char c : host) {
    if (!IsHostCharacter(c)) return false;
  }
  return true;
}

// A decimal number of 1..max_digits digits, no sign, not above limit.
std::optional<long long> ParseDecimal(std::string_view text, size_t max_digits, long long limit) {
  // Limiting the digits before the loop keeps value from overflowing; leading zeros count towards
  // the limit.
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // The digit count alone is not enough: 65536 has five digits like 65535 but is no port.
  if (value > limit) return std::nullopt;
  return value;
}

// Splits off the text up to the next blank; the rest starts after the blank.
std::string_view TakeField(std::string_view& rest) {
  const size_t blank = rest.find(' ');
  std::string_view field = rest.substr(0, blank);
  // Only one blank is consumed, so two in a row produce an empty field, which the checks on host,
  // port and figures then reject.
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return field;
}

// A seconds figure of a reply: an optional '-', digits, '.', digits.
std::optional<double> ParseSeconds(std::string_view text) {
  if (text.empty() || text.size() > 24) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  const size_t dot = text.find('.', i);
  // Digits are required on both sides of the point: "-0.5" passes, ".5" and "5." do not.
  if (dot == std::string_view::npos || dot == i || dot + 1 == text.size()) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k) {
    // A second point fails here, as do a plus sign and an exponent, which strtod would accept.
    if (k != dot && (text[k] < '0' || text[k] > '9')) return std::nullopt;
  }
  // strtod needs a terminating NUL, which a string_view does not promise, hence the copy.
  return std::strtod(std::string(text).c_str(), nullptr);
}

}  // namespace

TParsedRequest ParseRequest(std::string_view text) {
  TParsedRequest parsed;
  // Length is checked first, so an oversized text is reported as too long even if it also lacks
  // its line feed.
  if (text.size() > kMaxRequestBytes) {
    parsed.Status = TRequestStatus::TooLong;
    return parsed;
  }
  if (text.empty() || text.back() != '\n') return parsed;  // Malformed
  std::string_view rest = text.substr(0, text.size() - 1);
  const std::string_view verb = TakeField(rest);
  if (verb != "SYNC") {
    parsed.Status = TRequestStatus::UnknownVerb;
    return parsed;
  }
  const std::string_view host = TakeField(rest);
  const std::string_view port = TakeField(rest);
  // The timeout is all that remains, so a fifth field or a trailing blank stays in it and fails
  // the request.
  const std::string_view timeout = rest;
  if (!IsValidHost(host) || timeout.find(' ') != std::string_view::npos) return parsed;
  const auto port_value = ParseDecimal(port, 5, 65535);
  const auto timeout_value = ParseDecimal(timeout, 10, 2147483647);
  // Port 0 names no server: a request for it is malformed, not a lookup.
  if (!port_value || *port_value == 0 || !timeout_value) return parsed;
  parsed.Status = TRequestStatus::Good;
  parsed.Request.Host = std::string(host);
  parsed.Request.Port = static_cast<int>(*port_value);
  parsed.Request.TimeoutMs = static_cast<int>(*timeout_value);
  return parsed;
}

std::optional<std::string> FormatRequest(const TSyncRequest& request) {
  // These checks match the parser's on host, port and sign; a blank in the host would otherwise
  // shift the later fields.
  if (!IsValidHost(request.Host) || request.Port < 1 || request.Port > 65535 || request.TimeoutMs < 0) {
    return std::nullopt;
  }
  return "SYNC " + request.Host + " " + std::to_string(request.Port) + " " +
         std::to_string(request.TimeoutMs) + "\n";
}

std::string_view RefusalWord(TRefusal reason) {
  for (const auto& [refusal, word] : kRefusalWords) {
    if (refusal == reason) return word;
  }
  return "malformed";
}

std::string FormatReply(const TSyncReply& reply) {
  if (!reply.Ok) return "REFUSED " + std::string(RefusalWord(reply.Reason)) + "\n";
  // Offsets beyond a century are not a clock anyone sets; the cap keeps the
  // text inside kMaxReplyBytes whatever the figures are.
  auto clamp = [](double seconds) {
    // At the limit a figure prints as at most 19 characters, "-10000000000.000000", within the 24
    // that ParseSeconds takes.
    constexpr double kLimit = 1e10;
    // NaN fails both comparisons below and would be printed as a word that ParseSeconds rejects.
    if (!(seconds == seconds)) return 0.0;  // NaN
    return seconds > kLimit ? kLimit : seconds < -kLimit ? -kLimit : seconds;
  };
  char text[kMaxReplyBytes];
  std::snprintf(text, sizeof text, "OK %.6f %.6f\n", clamp(reply.OffsetSeconds), clamp(reply.DelaySeconds));
  return text;
}

std::optional<TSyncReply> ParseReply(std::string_view text) {
  if (text.empty() || text.size() > kMaxReplyBytes || text.back() != '\n') return std::nullopt;
  std::string_view rest = text.substr(0, text.size() - 1);
  const std::string_view verb = TakeField(rest);
  TSyncReply reply;
  if (verb == "OK") {
    const std::string_view offset = TakeField(rest);
    const auto offset_value = ParseSeconds(offset);
    // The delay is the whole remainder, so anything after it makes the reply invalid.
    const auto delay_value = ParseSeconds(rest);
    if (!offset_value || !delay_value) return std::nullopt;
    reply.Ok = true;
    reply.OffsetSeconds = *offset_value;
    reply.DelaySeconds = *delay_value;
    return reply;
  }
  if (verb == "REFUSED") {
    for (const auto& [refusal, word] : kRefusalWords) {
      // An unknown word gives no reply at all, so a new reason is understood only by programs
      // whose table has it.
      if (rest == word) {
        reply.Reason = refusal;
        return reply;
      }
    }
  }
  return std::nullopt;
}

}  // namespace horalink::platform
