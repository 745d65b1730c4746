// A stand-in for the time service: installed or not, a fixed answer, and
// every request it was asked, for the test to inspect.
#pragma once

#include <string>
#include <vector>

#include "platform/time_service_link.h"

namespace horalink::testing {

class FakeTimeServiceLink final : public platform::ITimeServiceLink {
 public:
  // One request as the service received it.
  struct TRequest {
    std::string Host;
    int Port = 0;
    int TimeoutMs = 0;
    bool operator==(const TRequest&) const = default;
  };

  bool Installed = false;
  bool Answer = true;  // what SyncClock returns: the service set the clock or not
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
};

}  // namespace horalink::testing
