// The time service's request and reply texts.
#include "time_service_link/time_service_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "sync/sample_plan.h"

namespace horalink::time_service_link {
namespace {

bool IsHostCharacter(char c) { return c >= '!' && c <= '~'; }

// 1..max_bytes characters from '!' to '~'.
bool IsToken(std::string_view text, size_t max_bytes) {
  if (text.empty() || text.size() > max_bytes) return false;
  for (char c : text) {
    if (!IsHostCharacter(c)) return false;
  }
  return true;
}

bool IsValidHost(std::string_view host) { return IsToken(host, kMaxHostBytes); }

// An address as FormatAddress writes it: hexadecimal digits, '.', ':' and a
// zone after '%'. Not checked further: the service wrote it, and it is only shown.
bool IsAddressText(std::string_view text) {
  if (text.empty() || text.size() > kMaxAddressBytes) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '.' && c != ':' && c != '%') return false;
  }
  return true;
}

// The field an OK carries for an address that is unknown or cannot be carried.
constexpr std::string_view kNoAddress = "-";

// A decimal number of 1..max_digits digits, no sign, not above limit.
std::optional<long long> ParseDecimal(std::string_view text, size_t max_digits, long long limit) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

// Splits off the text up to the next blank; the rest starts after the blank.
std::string_view TakeField(std::string_view& rest) {
  const size_t blank = rest.find(' ');
  std::string_view field = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return field;
}

// A seconds figure of a reply: an optional '-', digits, '.', digits.
std::optional<double> ParseSeconds(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  size_t i = text[0] == '-' ? 1 : 0;
  const size_t dot = text.find('.', i);
  if (dot == std::string_view::npos || dot == i || dot + 1 == text.size()) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k) {
    if (k != dot && (text[k] < '0' || text[k] > '9')) return std::nullopt;
  }
  return std::strtod(std::string(text).c_str(), nullptr);
}

// Offsets beyond a century are not a clock anyone sets; the cap keeps the
// text inside kMaxReplyBytes whatever the figures are.
double Clamped(double seconds) {
  constexpr double kLimit = 1e10;
  if (!(seconds == seconds)) return 0.0;  // NaN
  return seconds > kLimit ? kLimit : seconds < -kLimit ? -kLimit : seconds;
}

}  // namespace

TParsedRequest ParseRequest(std::string_view text) {
  TParsedRequest parsed;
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
  const std::string_view timeout = TakeField(rest);
  // The form without a sample count asks for one sample.
  const std::string_view samples = rest.empty() ? std::string_view("1") : rest;
  // A blank ends every field but the last: one at the line's end left a field empty.
  if (!IsValidHost(host) || samples.find(' ') != std::string_view::npos || text[text.size() - 2] == ' ') {
    return parsed;
  }
  const auto port_value = ParseDecimal(port, 5, 65535);
  const auto timeout_value = ParseDecimal(timeout, 10, 2147483647);
  const auto samples_value = ParseDecimal(samples, 1, sync::kMaxSamples);
  // Port 0 names no server: a request for it is malformed, not a lookup.
  if (!port_value || *port_value == 0 || !timeout_value || !samples_value || *samples_value == 0) return parsed;
  parsed.Status = TRequestStatus::Good;
  parsed.Request.Host = std::string(host);
  parsed.Request.Port = static_cast<int>(*port_value);
  parsed.Request.TimeoutMs = static_cast<int>(*timeout_value);
  parsed.Request.Samples = static_cast<int>(*samples_value);
  return parsed;
}

std::optional<std::string> FormatRequest(const TSyncRequest& request) {
  if (!IsValidHost(request.Host) || request.Port < 1 || request.Port > 65535 || request.TimeoutMs < 0 ||
      request.Samples < 1 || request.Samples > sync::kMaxSamples) {
    return std::nullopt;
  }
  return "SYNC " + request.Host + " " + std::to_string(request.Port) + " " + std::to_string(request.TimeoutMs) +
         " " + std::to_string(request.Samples) + "\n";
}

std::string_view RefusalWord(TRefusal reason) {
  for (const auto& [refusal, word] : kRefusalWords) {
    if (refusal == reason) return word;
  }
  return "malformed";
}

std::string FormatReply(const TSyncReply& reply) {
  if (!reply.Ok) {
    std::string text = "REFUSED " + std::string(RefusalWord(reply.Reason));
    if (IsToken(reply.Detail, kMaxDetailBytes)) text += " " + reply.Detail;
    return text + "\n";
  }
  const std::string_view address = IsAddressText(reply.Address) ? std::string_view(reply.Address) : kNoAddress;
  const int samples = std::clamp(reply.Samples, 1, sync::kMaxSamples);
  char text[kMaxReplyBytes];
  // Nanoseconds: the figures keep what a precise clock measured.
  std::snprintf(text, sizeof text, "OK %.9f %.9f %.*s %d\n", Clamped(reply.OffsetSeconds),
                Clamped(reply.DelaySeconds), static_cast<int>(address.size()), address.data(), samples);
  return text;
}

std::optional<TSyncReply> ParseReply(std::string_view text) {
  if (text.empty() || text.size() > kMaxReplyBytes || text.back() != '\n') return std::nullopt;
  std::string_view rest = text.substr(0, text.size() - 1);
  const std::string_view verb = TakeField(rest);
  TSyncReply reply;
  if (verb == "OK") {
    const auto offset = ParseSeconds(TakeField(rest));
    const auto delay = ParseSeconds(TakeField(rest));
    const std::string_view address = TakeField(rest);
    const auto samples = ParseDecimal(rest, 1, sync::kMaxSamples);
    if (!offset || !delay || !samples || *samples == 0) return std::nullopt;
    if (address != kNoAddress && !IsAddressText(address)) return std::nullopt;
    reply.Ok = true;
    reply.OffsetSeconds = *offset;
    reply.DelaySeconds = *delay;
    if (address != kNoAddress) reply.Address = std::string(address);
    reply.Samples = static_cast<int>(*samples);
    return reply;
  }
  if (verb != "REFUSED") return std::nullopt;
  const std::string_view word = TakeField(rest);
  // A detail is one token; a blank at either end or inside is not the service's.
  const bool has_detail = !rest.empty() || (text.size() >= 2 && text[text.size() - 2] == ' ');
  if (has_detail && !IsToken(rest, kMaxDetailBytes)) return std::nullopt;
  const std::optional<TRefusal> reason = RefusalOfWord(word);
  if (!reason) return std::nullopt;
  reply.Reason = *reason;
  reply.Detail = std::string(rest);
  return reply;
}

}  // namespace horalink::time_service_link
