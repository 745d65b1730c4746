// Where the outcome of each of the Agent's attempts goes: one call reaches
// every report (the log line, balloon and flash of the tray window; others
// join the same way).
#pragma once

#include <vector>

#include "sync/sync_result.h"

namespace horalink::agent {

class IAttemptReport {
 public:
  virtual ~IAttemptReport() = default;
  virtual void Report(const sync::TSyncResult& result) = 0;
};

class TAttemptReporter {
 public:
  // The report is borrowed and must outlive the reporter's use.
  void Add(IAttemptReport& report) { reports_.push_back(&report); }
  // Each report in the order added; an error of one ends the reporting
  // there and goes on to the caller.
  void Report(const sync::TSyncResult& result) {
    for (IAttemptReport* report : reports_) report->Report(result);
  }

 private:
  std::vector<IAttemptReport*> reports_;
};

}  // namespace horalink::agent
