// A stand-in for the time service: installed or not, a fixed answer, and
// every request it was asked, for the test to inspect. It serves as the
// bundle's service (requests on its pipe, in the protocol's text) and as
// TIdSNTP's delegate alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/local_service.h"
#include "sntp/time_service_delegate.h"
#include "sync/time_service_protocol.h"

namespace horalink::testing {

class FakeTimeServiceLink final : public platform::ILocalService, public ITimeServiceDelegate {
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
  std::vector<TRequest> Requests;
  int InstalledQueries = 0;

  bool IsInstalled() override {
    ++InstalledQueries;
    return Installed;
  }
  bool SyncClock(const std::string& host, int port, int timeout_ms) override {
    Requests.push_back({host, port, timeout_ms});
    return Answer;
  }
  std::optional<std::string> Ask(const std::string& request, size_t, int64_t) override {
    if (!Installed) return std::nullopt;
    const sync::TParsedRequest parsed = sync::ParseRequest(request);
    sync::TSyncReply reply;
    reply.Reason = sync::TRefusal::Malformed;
    if (parsed.Status == sync::TRequestStatus::Good) {
      Requests.push_back({parsed.Request.Host, parsed.Request.Port, parsed.Request.TimeoutMs});
      reply.Ok = Answer;
      reply.Samples = 1;
      reply.Reason = sync::TRefusal::ClockNotSet;
    }
    return sync::FormatReply(reply);
  }
};

}  // namespace horalink::testing
