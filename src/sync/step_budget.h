// A bound on the clock's steps over time, asked before each step: the time service keeps one for all its callers.
#pragma once

namespace horalink::sync {

class IStepBudget {
 public:
  virtual ~IStepBudget() = default;
  // True when a step of offset_seconds (either sign) may be made now.
  virtual bool Allows(double offset_seconds) = 0;
  // A step of offset_seconds was made now.
  virtual void Spend(double offset_seconds) = 0;
};

}  // namespace horalink::sync
