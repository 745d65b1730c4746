// An event log that records every event reported to it, for tests; safe from several threads.
#pragma once

#include <mutex>
#include <vector>

#include "platform/event_log.h"

namespace horalink::testing {

class FakeEventLog final : public platform::IEventLog {
 public:
  void Report(const platform::TEvent& event) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }

  // Every event reported so far, in order.
  std::vector<platform::TEvent> Events() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<platform::TEvent> events_;
};

}  // namespace horalink::testing
