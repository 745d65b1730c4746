// A stand-in for the time service: installed or not, a fixed answer, and
// every request it was asked on its pipe, for the test to inspect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/local_service.h"
#include "time_service_link/time_service_protocol.h"

namespace horalink::testing {

class FakeTimeServiceLink final : public platform::ILocalService {
 public:
  // One request as the service received it.
  struct TRequest {
    std::string Host;
    int Port = 0;
    int TimeoutMs = 0;
    bool operator==(const TRequest&) const = default;
  };

  bool Installed = false;
  bool Answer = true;  // the service set the clock or not
  // The reply's text for a request with this host, in place of Answer's.
  std::map<std::string, std::string> RepliesForHost;
  std::vector<TRequest> Requests;
  int InstalledQueries = 0;

  bool IsInstalled() override {
    ++InstalledQueries;
    return Installed;
  }
  std::optional<std::string> Ask(const std::string& request, size_t, int64_t) override {
    if (!Installed) return std::nullopt;
    const time_service_link::TParsedRequest parsed = time_service_link::ParseRequest(request);
    time_service_link::TSyncReply reply;
    reply.Reason = time_service_link::TRefusal::Malformed;
    if (parsed.Status == time_service_link::TRequestStatus::Good) {
      Requests.push_back({parsed.Request.Host, parsed.Request.Port, parsed.Request.TimeoutMs});
      const auto scripted = RepliesForHost.find(parsed.Request.Host);
      if (scripted != RepliesForHost.end()) return scripted->second;
      reply.Ok = Answer;
      reply.Samples = 1;
      reply.Reason = time_service_link::TRefusal::ClockNotSet;
    }
    return time_service_link::FormatReply(reply);
  }
};

}  // namespace horalink::testing
